/*
 * Runs three commands that change the secure list: one offers unlisted senders in a pick list, one
 * removes the senders of ticked messages, and one adds them. The list lives in the shared RunState
 * and is read again from its file just before use, so a change builds on what the file holds now
 * and not on an older copy. The two commands that work from ticks first go through confirmedRows,
 * where an empty answer means stop.
 */
#include "incoming/SenderActions.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "records/TMailUnit.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace {

const QString NoMessages = QStringLiteral("There are no messages to work with.");
const QString AllListed = QStringLiteral("All the e-mail addresses are already listed as secure.");
const QString Added = QStringLiteral("The selected e-mail addresses have been successfully added to the secure list.");
const QString NoneTickedToRemove =
    QStringLiteral("You have not selected any messages whose e-mails you want to remove from the secure list.");
const QString NoEntries = QStringLiteral("There are no entries in your secure list.");
const QString Removed = QStringLiteral("The selected e-mails have been deleted from the secure list.");
const QString NoneTickedToAdd =
    QStringLiteral("You have not selected any messages whose e-mails you want to add to the secure list.");
const QString PickTitle = QStringLiteral("UNLISTED E-MAILS");
const QStringList PickCaptions = {QStringLiteral("E-mail"), QStringLiteral("Name")};

QString confirmRemove(qsizetype n)
{
    return QStringLiteral("You have selected %1 items that you want to delete from the secure list. "
                          "Do you want to proceed?")
        .arg(n);
}

QString confirmAdd(qsizetype n)
{
    return QStringLiteral("You have selected %1 items that you want to add to the secure list. "
                          "Do you want to proceed?")
        .arg(n);
}

// Reduces the list's lines to their addresses, so a sender can be looked up whatever name stands
// beside the address; repeated lines fall together into one entry.
QSet<QString> listedAddresses(const QStringList& secureList)
{
    QSet<QString> addresses;
    addresses.reserve(secureList.size());
    for (const QString& line : secureList)
        addresses.insert(SecureAddress(line));
    return addresses;
}

} // namespace

SenderActions::SenderActions(RunState& state, UserDialogs& dialogs, IncomingViews& views, PickList& pickList)
    : m_state(state), m_dialogs(dialogs), m_views(views), m_pickList(pickList)
{
}

void SenderActions::unlistedAddresses()
{
    if (m_state.TaggedList.isEmpty()) {
        m_dialogs.refuse(NoMessages);
        return;
    }
    reloadSecureList();
    const QSet<QString> listed = listedAddresses(m_state.SecureList);
    QList<PickRow> rows;
    for (const MessageRecord& message : std::as_const(m_state.TaggedList)) {
        const TMailUnit& unit = message.unit;
        // The set is not extended here, so two messages from one unlisted sender give two rows.
        // The comparison is exact: no letter case is folded at this point.
        if (!listed.contains(unit.FromAddress))
            rows.append({unit.FromAddress, unit.FromName, true});
    }
    if (rows.isEmpty()) {
        m_dialogs.inform(AllListed);
        return;
    }
    // No value ends the command before anything is added or saved. In a shorter answer the rows
    // past its end count as unticked, because value(i) gives false there.
    const std::optional<QList<bool>> ticks = m_pickList.pick(PickTitle, PickCaptions, rows);
    if (!ticks)
        return;
    // Every ticked row is added, so a sender ticked twice is listed twice.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (ticks->value(i))
            m_state.SecureList.append(MakeSecureLine(rows[i].caption, rows[i].detail));
    saveSecureList();
    m_dialogs.inform(Added);
}

void SenderActions::removeFromSecureList()
{
    const MessageRecordList& messages = m_state.PermittedList;
    const QList<int> ticked = confirmedRows(ViewKind::Listed, messages, NoneTickedToRemove, confirmRemove);
    if (ticked.isEmpty())
        return;
    reloadSecureList();
    if (m_state.SecureList.isEmpty()) {
        m_dialogs.refuse(NoEntries);
        return;
    }
    // Each ticked message takes away the last line of its sender still in the list, so a
    // sender ticked n times loses its last n lines; counted first, then one pass from the end.
    QHash<QString, qsizetype> ticksOf;
    for (int row : ticked)
        ++ticksOf[messages.value(row).unit.FromAddress];
    QStringList& list = m_state.SecureList;
    // Lines are only marked in this pass, so the indexes stay valid until the list is rebuilt
    // below.
    std::vector<bool> removed(list.size());
    qsizetype removedCount = 0;
    // With the lines a, b, a, a and two ticks for a, rows 3 and 2 are marked and the count drops
    // to 0; row 0 then stays, leaving a, b.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const auto left = ticksOf.find(SecureAddress(list.at(i)));
        if (left != ticksOf.end() && *left > 0) {
            --*left;
            removed[i] = true;
            ++removedCount;
        }
    }
    QStringList kept;
    kept.reserve(list.size() - removedCount);
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!removed[i])
            kept.append(list.at(i));
    // list refers to m_state.SecureList, so this assignment is what the save on the next line
    // writes.
    list = kept;
    // Saved directly, because saveSecureList skips an empty list: after the last entry is removed,
    // the file would keep it and the next reload would bring it back.
    SaveStore(m_state.SecureListPath, m_state.SecureList);
    m_dialogs.inform(Removed);
}

void SenderActions::addToSecureList()
{
    const MessageRecordList& messages = m_state.SpamList;
    const QList<int> ticked = confirmedRows(ViewKind::Spam, messages, NoneTickedToAdd, confirmAdd);
    if (ticked.isEmpty())
        return;
    reloadSecureList();
    QSet<QString> listed = listedAddresses(m_state.SecureList);
    for (int row : ticked) {
        const TMailUnit& unit = messages.at(row).unit;
        if (listed.contains(unit.FromAddress))
            continue;
        // Noted at once, so a second ticked message from the same sender is passed over and adds
        // no second line.
        listed.insert(unit.FromAddress);
        m_state.SecureList.append(MakeSecureLine(unit.FromAddress, unit.FromName));
    }
    saveSecureList();
    m_dialogs.inform(Added);
}

QList<int> SenderActions::confirmedRows(ViewKind kind, const MessageRecordList& messages, const QString& noneTicked,
                                        QString (*question)(qsizetype))
{
    if (messages.isEmpty()) {
        m_dialogs.refuse(NoMessages);
        return {};
    }
    QList<int> ticked = m_views.list(kind).checkedRows();
    // A tick past the end of the list names no message.
    ticked.removeIf([&messages](int row) { return row < 0 || row >= messages.size(); });
    if (ticked.isEmpty()) {
        m_dialogs.refuse(noneTicked);
        return {};
    }
    // The question counts the rows left after the filter: three ticks with one past the end ask
    // about 2 items.
    if (!m_dialogs.confirm(question(ticked.size())))
        return {};
    return ticked;
}

void SenderActions::reloadSecureList()
{
    // A missing file leaves the list as it was.
    LoadStore(m_state.SecureListPath, m_state.SecureList);
}

// An empty list is not written, so the file keeps what it has.
void SenderActions::saveSecureList()
{
    if (!m_state.SecureList.isEmpty())
        SaveStore(m_state.SecureListPath, m_state.SecureList);
}
