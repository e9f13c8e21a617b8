#include "incoming/SelectionRemover.h"
#include "incoming/IncomingTexts.h"
#include "incoming/LoadingWindow.h"
#include "incoming/ViewerValues.h"
#include "records/RecordLine.h"
#include "records/Store.h"
#include "records/TMailUnit.h"
#include <QHash>
#include <QSet>

namespace {

constexpr int MessageFieldCount = 14;

// The message ids of the store's lines; a line that is not a message line has no id.
QSet<QString> heldIds(const QStringList& holdList)
{
    QSet<QString> ids;
    for (const QString& line : holdList) {
        const SplitFields split = SplitRecordLine(line);
        if (!split.complete || split.fields.size() < MessageFieldCount)
            continue;
        TMailUnit unit;
        StrToMailUnit(unit, line); // a date that does not read ends the command here
        ids.insert(unit.MessageId);
    }
    return ids;
}

} // namespace

QStringList WithoutRows(const QStringList& lines, const QList<int>& ticked)
{
    QStringList kept;
    kept.reserve(lines.size() - ticked.size());
    int next = 0;
    for (int row = 0; row < lines.size(); ++row) {
        if (next < ticked.size() && ticked.at(next) == row) {
            ++next;
            continue;
        }
        kept.append(lines.at(row));
    }
    return kept;
}

SelectionRemover::SelectionRemover(RunState& state, UserDialogs& dialogs, MailAccess& access,
                                   Screen& screen, IncomingViews& views)
    : m_state(state), m_dialogs(dialogs), m_access(access), m_screen(screen), m_views(views)
{
}

void SelectionRemover::deleteSelection(ViewKind kind)
{
    QList<int> ticked;
    if (!confirm(kind, IncomingTexts::NothingToDelete, IncomingTexts::NoneSelectedToDelete,
                 IncomingTexts::confirmDelete, ticked))
        return;
    const int chosen = int(ticked.size());
    const QStringList stayed = deleteAtSources(m_state.*viewerValues(kind).lines, ticked, IncomingTexts::DeletingLoading);
    removeTicked(kind, ticked);
    if (stayed.isEmpty())
        m_dialogs.inform(IncomingTexts::Deleted);
    else
        m_dialogs.refuse(IncomingTexts::notAllDeleted(chosen, stayed));
}

void SelectionRemover::holdSelection(ViewKind kind)
{
    QList<int> ticked;
    if (!confirm(kind, IncomingTexts::NothingToHold, IncomingTexts::NoneSelectedToHold,
                 IncomingTexts::confirmHold, ticked))
        return;
    const QStringList& lines = m_state.*viewerValues(kind).lines;

    m_state.HoldList.clear();
    LoadStore(m_state.HoldListPath, m_state.HoldList);
    // Only the store as loaded counts: two ticked copies of one message are both kept.
    const QSet<QString> alreadyHeld = heldIds(m_state.HoldList);
    QStringList setAside;
    TMailUnit unit;
    for (int row : ticked) {
        StrToMailUnit(unit, lines.at(row));
        if (!alreadyHeld.contains(unit.MessageId))
            setAside.append(lines.at(row));
    }
    m_state.HoldList.append(setAside);
    SaveStore(m_state.HoldListPath, m_state.HoldList);

    const int chosen = int(ticked.size());
    const QList<int> chosenRows = ticked;
    const QStringList stayed = deleteAtSources(lines, ticked, IncomingTexts::TransferLoading);
    if (!stayed.isEmpty()) {
        // What is still at its source is not on hold: the next check brings it again.
        // Only this command's own additions leave the store, never a copy held before.
        for (int row : chosenRows) {
            if (ticked.contains(row) || !setAside.contains(lines.at(row)))
                continue;
            const qsizetype at = m_state.HoldList.lastIndexOf(lines.at(row));
            if (at >= 0)
                m_state.HoldList.removeAt(at);
        }
        SaveStore(m_state.HoldListPath, m_state.HoldList);
    }
    removeTicked(kind, ticked);
    if (stayed.isEmpty())
        m_dialogs.inform(IncomingTexts::PutOnHold);
    else
        m_dialogs.refuse(IncomingTexts::notAllHeld(chosen, stayed));
}

bool SelectionRemover::confirm(ViewKind kind, const QString& empty, const QString& noneTicked,
                               QString (*question)(int), QList<int>& ticked)
{
    const QStringList& lines = m_state.*viewerValues(kind).lines;
    if (lines.isEmpty()) {
        m_dialogs.refuse(empty);
        return false;
    }
    ticked.clear();
    // A row past the end of the list stands for no line: it is never acted on.
    for (int row : m_views.list(kind).checkedRows())
        if (row < lines.size())
            ticked.append(row);
    if (ticked.isEmpty()) {
        m_dialogs.refuse(noneTicked);
        return false;
    }
    return m_dialogs.confirm(question(ticked.size()));
}

namespace {

// The POP3 source a message came from: the account it names, or for a line from before
// messages named theirs, the one source on its host. Null when none or several could be meant.
const RPOP3Host* sourceOf(const TMailUnit& message, const QList<RPOP3Host>& sources)
{
    const RPOP3Host* found = nullptr;
    for (const RPOP3Host& source : sources) {
        const bool match = message.Reserved1.isEmpty() ? source.Host == message.Source : source.Id == message.Reserved1;
        if (!match)
            continue;
        if (found)
            return nullptr;
        found = &source;
    }
    return found;
}

} // namespace

QStringList SelectionRemover::deleteAtSources(const QStringList& lines, QList<int>& ticked, const QString& loadingTitle)
{
    CommandHold hold(m_screen);
    QStringList expressIds;
    QStringList outlookIds;
    QList<int> pop3Rows;
    QList<TMailUnit> pop3;
    TMailUnit unit;
    for (int row : ticked) {
        StrToMailUnit(unit, lines.at(row));
        if (unit.Source == AgentIdExpress) {
            expressIds.append(unit.MessageId);
        } else if (unit.Source == AgentIdOutlook) {
            outlookIds.append(unit.MessageId);
        } else {
            pop3Rows.append(row);
            pop3.append(unit);
        }
    }
    if (!expressIds.isEmpty())
        m_access.deleteMapi(expressIds);
    if (!outlookIds.isEmpty())
        m_access.deleteOutlook(outlookIds);
    if (pop3.isEmpty())
        return {};

    QList<RPOP3Host> sources;
    for (const QString& sourceLine : m_state.SourceList) {
        RPOP3Host source;
        StrToPOP3Host(sourceLine, source);
        if (!source.isAgent())
            sources.append(source);
    }
    QSet<int> stayedRows;
    QStringList stayed;
    QHash<const RPOP3Host*, QList<qsizetype>> bySource;
    for (qsizetype i = 0; i < pop3.size(); ++i) {
        if (const RPOP3Host* source = sourceOf(pop3[i], sources)) {
            bySource[source].append(i);
            continue;
        }
        stayedRows.insert(pop3Rows[i]);
        stayed << IncomingTexts::stayedNoSource(pop3[i].Subject, pop3[i].Source);
    }
    for (const RPOP3Host& source : sources) {
        const QList<qsizetype> mine = bySource.value(&source);
        if (mine.isEmpty())
            continue;
        QList<Pop3Message> messages;
        for (qsizetype i : mine)
            messages.append({pop3[i].MessageId, pop3[i].Reserved2});
        LoadingWindow loading(&m_dialogs, loadingTitle);
        const DeleteOutcome outcome = m_access.deletePop3(messages, source);
        qsizetype reason = 0;
        for (qsizetype k = 0; k < mine.size(); ++k) {
            if (outcome.deleted.value(k))
                continue;
            stayedRows.insert(pop3Rows[mine[k]]);
            stayed << IncomingTexts::stayedAt(pop3[mine[k]].Subject, source.Host, outcome.stayed.value(reason++));
        }
    }
    QList<int> gone;
    for (int row : ticked)
        if (!stayedRows.contains(row))
            gone.append(row);
    ticked = gone;
    return stayed;
}

void SelectionRemover::removeTicked(ViewKind kind, const QList<int>& ticked)
{
    QStringList& lines = m_state.*viewerValues(kind).lines;
    lines = WithoutRows(lines, ticked);
    m_views.list(kind).fill(lines);
}
