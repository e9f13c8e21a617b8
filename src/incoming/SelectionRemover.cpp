/*
 * Takes ticked messages off their sources, on the user's command, and then out of the list on
 * screen. Each command gathers the ticked rows, acts at the sources, learns which messages stayed
 * and removes only the others from the list, so that what failed remains visible with its reason.
 * Deleting and holding share confirm() and deleteAtSources(); moving to Junk goes through
 * MoveToJunk(). Rows are positions in the list, so the list must not change until removeTicked(),
 * the last step before the report.
 */
#include "incoming/SelectionRemover.h"
#include "incoming/IncomingTexts.h"
#include "incoming/LoadingWindow.h"
#include "incoming/ViewerValues.h"
#include "mailaccess/ConnectionSettings.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Store.h"
#include "records/TMailUnit.h"
#include <QHash>
#include <QSet>

namespace {

// The message ids of the store's messages; a line that is not a message line has no id.
QSet<QString> heldIds(const MessageRecordList& held)
{
    QSet<QString> ids;
    for (const MessageRecord& message : held) {
        if (!message.reads)
            continue;
        message.requireDate(); // a date that does not read ends the command here
        ids.insert(message.unit.MessageId);
    }
    return ids;
}

} // namespace

SelectionRemover::SelectionRemover(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen,
                                   IncomingViews& views)
    : m_state(state), m_dialogs(dialogs), m_access(access), m_screen(screen), m_views(views)
{
}

void SelectionRemover::deleteSelection(ViewKind kind)
{
    QList<int> ticked;
    if (!confirm(kind, IncomingTexts::NothingToDelete, IncomingTexts::NoneSelectedToDelete,
                 IncomingTexts::confirmDelete, ticked))
        return;
    // Counted now, because deleteAtSources() cuts ticked down to the rows that are really gone.
    const int chosen = int(ticked.size());
    const QStringList stayed =
        deleteAtSources(m_state.*viewerValues(kind).messages, ticked, IncomingTexts::DeletingLoading);
    removeTicked(kind, ticked);
    if (stayed.isEmpty())
        m_dialogs.inform(IncomingTexts::Deleted);
    else
        m_dialogs.refuse(IncomingTexts::notAllDeleted(chosen, stayed));
}

void SelectionRemover::holdSelection(ViewKind kind)
{
    QList<int> ticked;
    if (!confirm(kind, IncomingTexts::NothingToHold, IncomingTexts::NoneSelectedToHold, IncomingTexts::confirmHold,
                 ticked))
        return;
    const MessageRecordList& messages = m_state.*viewerValues(kind).messages;

    // The store is read again from its file, so additions are made to what is on disk and not to
    // an older copy in memory.
    m_state.HoldList.clear();
    LoadMessageStore(m_state.HoldListPath, m_state.HoldList);
    // Only the store as loaded counts: two ticked copies of one message are both kept.
    const QSet<QString> alreadyHeld = heldIds(m_state.HoldList);
    QStringList setAside; // as stored
    for (int row : ticked) {
        if (!alreadyHeld.contains(messages.at(row).unit.MessageId)) {
            m_state.HoldList.append(messages.at(row));
            setAside.append(MessageRecordLine(messages.at(row)));
        }
    }
    // Saved before anything is deleted at a source, so that no message is removed there while its
    // held copy exists in memory only.
    SaveMessageStore(m_state.HoldListPath, m_state.HoldList);

    const int chosen = int(ticked.size());
    // The full choice is kept, because the rows missing from ticked after the call are the ones
    // that stayed.
    const QList<int> chosenRows = ticked;
    const QStringList stayed = deleteAtSources(messages, ticked, IncomingTexts::TransferLoading);
    if (!stayed.isEmpty()) {
        // What is still at its source is not on hold: the next check brings it again.
        // Only this command's own additions leave the store, never a copy held before.
        // Messages are the same when their stored lines are.
        QStringList held = MessageRecordLines(m_state.HoldList);
        // A row is taken back only if its message stayed and this command added it. With A and B
        // held before and C and D added, a C that stays is found at index 2 and removed, leaving
        // A, B and D.
        for (int row : chosenRows) {
            const QString line = MessageRecordLine(messages.at(row));
            if (ticked.contains(row) || !setAside.contains(line))
                continue;
            // Additions stand at the end, so the search from the back meets this command's copy
            // before an older one. Removing the same index from both lists keeps them in step for
            // the next row.
            const qsizetype at = held.lastIndexOf(line);
            if (at >= 0) {
                held.removeAt(at);
                m_state.HoldList.removeAt(at);
            }
        }
        SaveMessageStore(m_state.HoldListPath, m_state.HoldList);
    }
    // Comes after the store is corrected, since that step still reads messages by row number.
    removeTicked(kind, ticked);
    if (stayed.isEmpty())
        m_dialogs.inform(IncomingTexts::PutOnHold);
    else
        m_dialogs.refuse(IncomingTexts::notAllHeld(chosen, stayed));
}

bool SelectionRemover::confirm(ViewKind kind, const QString& empty, const QString& noneTicked, QString (*question)(int),
                               QList<int>& ticked)
{
    const MessageRecordList& messages = m_state.*viewerValues(kind).messages;
    if (messages.isEmpty()) {
        m_dialogs.refuse(empty);
        return false;
    }
    ticked.clear();
    // A row past the end of the list stands for no line: it is never acted on.
    for (int row : m_views.list(kind).checkedRows())
        if (row < messages.size())
            ticked.append(row);
    if (ticked.isEmpty()) {
        m_dialogs.refuse(noneTicked);
        return false;
    }
    return m_dialogs.confirm(question(ticked.size()));
}

const RPOP3Host* MessageSource(const TMailUnit& message, const QList<RPOP3Host>& sources)
{
    const RPOP3Host* found = nullptr;
    for (const RPOP3Host& source : sources) {
        // The source id decides when the message carries one; the host name is used only for a
        // message without it.
        const bool match = message.Reserved1.isEmpty() ? source.Host == message.Source : source.Id == message.Reserved1;
        if (!match)
            continue;
        // Two matching sources make the answer ambiguous, for example two accounts on one host and
        // a message without an id. No source is returned then, so nothing is done at the wrong
        // account.
        if (found)
            return nullptr;
        found = &source;
    }
    return found;
}

QList<RPOP3Host> ServerSources(const QStringList& sourceList)
{
    // The pointers MessageSource() returns point into the list it was given, so a caller must keep
    // this list alive and unchanged while using them.
    QList<RPOP3Host> sources;
    for (const QString& sourceLine : sourceList) {
        RPOP3Host source;
        if (ReadPOP3Host(sourceLine, source) && !source.Id.isEmpty() && !source.isAgent())
            sources.append(source);
    }
    return sources;
}

JunkMove MoveToJunk(const MessageRecordList& messages, const QList<int>& rows, const RunState& state,
                    MailAccess& access, UserDialogs* dialogs)
{
    JunkMove result;
    // Rows are first grouped by source, then each source is asked once for all its messages. Each
    // row ends up either in moved or in the three stayed lists, which are filled together and
    // match by position.
    const QList<RPOP3Host> sources = ServerSources(state.SourceList);
    QHash<const RPOP3Host*, QList<int>> bySource;
    QHash<int, TMailUnit> units;
    QSet<int> stayedRows;
    auto stay = [&](int row, const QString& line, const QString& why) {
        stayedRows.insert(row);
        result.stayed << line;
        result.stayedRows << row;
        result.stayedReasons << why;
    };
    for (int row : rows) {
        const TMailUnit& unit = messages.at(row).unit;
        units.insert(row, unit);
        const RPOP3Host* source = MessageSource(unit, sources);
        if (source && IsImapSource(state.SettingsList, source->Id))
            bySource[source].append(row);
        else if (source)
            stay(row, IncomingTexts::stayedNotImap(unit.Subject, unit.Source), QString());
        else
            stay(row, IncomingTexts::stayedNoSource(unit.Subject, unit.Source), QString());
    }
    // Walks the list and not the hash, so the sources are handled in the order the user has them.
    for (const RPOP3Host& source : sources) {
        const QList<int> mine = bySource.value(&source);
        if (mine.isEmpty())
            continue;
        // Hides the parameter of the same name inside this loop; the message data comes from
        // units, by row.
        QList<Pop3Message> messages;
        for (int row : mine)
            messages.append({units[row].MessageId, units[row].Reserved2});
        LoadingWindow loading(dialogs, IncomingTexts::MovingLoading);
        const MoveOutcome outcome = access.moveToJunk(messages, source);
        // With several sources the last folder name that is not empty is the one reported.
        if (!outcome.folder.isEmpty())
            result.folder = outcome.folder;
        // The moved flags follow the order of the messages sent, while the reasons exist only for
        // those that stayed, so they need an index of their own. With flags true, false, true,
        // false, the first reason belongs to message 1 and the second to message 3. A missing flag
        // reads as false, so that message counts as stayed.
        qsizetype reason = 0;
        for (qsizetype k = 0; k < mine.size(); ++k) {
            if (outcome.moved.value(k))
                continue;
            const QString why = outcome.stayed.value(reason++);
            stay(mine[k], IncomingTexts::stayedAt(units[mine[k]].Subject, source.Host, why), why);
        }
    }
    // Built from rows, so the moved rows keep the order in which they were ticked off.
    for (int row : rows)
        if (!stayedRows.contains(row))
            result.moved.append(row);
    return result;
}

void SelectionRemover::moveToJunk()
{
    QList<int> ticked;
    const MessageRecordList& messages = m_state.SpamList;
    if (messages.isEmpty())
        return m_dialogs.refuse(IncomingTexts::NothingToMove);
    for (int row : m_views.list(ViewKind::Spam).checkedRows())
        if (row < messages.size())
            ticked.append(row);
    if (ticked.isEmpty())
        return m_dialogs.refuse(IncomingTexts::NoneSelectedToMove);

    JunkMove move;
    {
        // The hold ends with this block, before the store is updated and the result is reported.
        CommandHold hold(m_screen);
        move = MoveToJunk(messages, ticked, m_state, m_access, &m_dialogs);
    }
    // A copy kept on hold of a message now in the Junk folder would come back as a duplicate.
    // Messages are the same when their stored lines are.
    MessageRecordList held;
    // Loaded into a local list, so the store in the run state and its file are replaced only when
    // a held copy is really removed.
    if (!move.moved.isEmpty() && LoadMessageStore(m_state.HoldListPath, held)) {
        QSet<QString> movedLines;
        for (int row : move.moved)
            movedLines.insert(MessageRecordLine(messages.at(row)));
        const qsizetype removed = held.removeIf(
            [&](const MessageRecord& message) { return movedLines.contains(MessageRecordLine(message)); });
        if (removed > 0) {
            SaveMessageStore(m_state.HoldListPath, held);
            m_state.HoldList = held;
        }
    }
    const int chosen = int(ticked.size());
    // Only the moved rows leave the list; those that stayed remain there for another try.
    removeTicked(ViewKind::Spam, move.moved);
    if (move.stayed.isEmpty())
        m_dialogs.inform(IncomingTexts::movedToJunk(move.folder));
    else
        m_dialogs.refuse(IncomingTexts::notAllMoved(chosen, move.stayed));
}

bool SelectionRemover::canMoveToJunk() const
{
    const MessageRecordList& messages = m_state.SpamList;
    const QList<int> ticked = m_views.list(ViewKind::Spam).checkedRows();
    if (ticked.isEmpty())
        return false;
    // Without an IMAP source no message can be moved, so the rows need not be looked at.
    QList<RPOP3Host> imap;
    for (const RPOP3Host& source : ServerSources(m_state.SourceList))
        if (IsImapSource(m_state.SettingsList, source.Id))
            imap.append(source);
    if (imap.isEmpty())
        return false;
    // One ticked message that can be moved is enough; the command reports the others itself.
    for (int row : ticked) {
        if (row >= messages.size())
            continue;
        // a message whose date does not read: the command itself says so when it runs
        const MessageRecord& message = messages.at(row);
        if (message.reads && message.dateError.isEmpty() && MessageSource(message.unit, imap))
            return true;
    }
    return false;
}

QStringList SelectionRemover::deleteAtSources(const MessageRecordList& messages, QList<int>& ticked,
                                              const QString& loadingTitle)
{
    CommandHold hold(m_screen);
    QStringList expressIds;
    QStringList outlookIds;
    // These two lists run in parallel: pop3Rows[i] is the list row of pop3[i]. Below, i is a
    // position in them, and it is turned back into a row before it goes into stayedRows.
    QList<int> pop3Rows;
    QList<TMailUnit> pop3;
    for (int row : ticked) {
        const TMailUnit& unit = messages.at(row).unit;
        if (unit.Source == AgentIdExpress) {
            expressIds.append(unit.MessageId);
        } else if (unit.Source == AgentIdOutlook) {
            outlookIds.append(unit.MessageId);
        } else {
            pop3Rows.append(row);
            pop3.append(unit);
        }
    }
    // The agents get one call each for all their ids. No result is read from these calls, so their
    // rows stay in ticked and count as gone.
    if (!expressIds.isEmpty())
        m_access.deleteMapi(expressIds);
    if (!outlookIds.isEmpty())
        m_access.deleteOutlook(outlookIds);
    // No row has stayed at this point, so ticked is left as it came.
    if (pop3.isEmpty())
        return {};

    // A row that does not read still counts as a source, so that its messages are not taken
    // for another's; only its own messages stay, with the reason.
    QList<RPOP3Host> sources;
    QHash<QString, QString> problemOf; // by source id
    for (qsizetype row = 0; row < m_state.SourceList.size(); ++row) {
        RPOP3Host source;
        QString problem;
        // The result is ignored on purpose of the check below: what counts is whether an id was
        // read. Row numbers for the problem text start at 1.
        ReadPOP3Host(m_state.SourceList[row], source, int(row + 1), &problem);
        if (source.Id.isEmpty() || source.isAgent())
            continue;
        if (!problem.isEmpty())
            problemOf.insert(source.Id, problem);
        sources.append(source);
    }
    QSet<int> stayedRows;
    QStringList stayed;
    // The keys point into sources, so this map is filled only after that list is complete; a later
    // append could move its elements.
    QHash<const RPOP3Host*, QList<qsizetype>> bySource;
    for (qsizetype i = 0; i < pop3.size(); ++i) {
        if (const RPOP3Host* source = MessageSource(pop3[i], sources)) {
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
        // A source whose row has a problem is not contacted; each of its messages is reported with
        // that problem.
        if (problemOf.contains(source.Id)) {
            for (qsizetype i : mine) {
                stayedRows.insert(pop3Rows[i]);
                stayed << IncomingTexts::stayedAt(pop3[i].Subject, source.Host, problemOf.value(source.Id));
            }
            continue;
        }
        QList<Pop3Message> messages;
        for (qsizetype i : mine)
            messages.append({pop3[i].MessageId, pop3[i].Reserved2});
        // Lives until the end of this pass, so each source contacted has a loading window of its
        // own.
        LoadingWindow loading(&m_dialogs, loadingTitle);
        const DeleteOutcome outcome = m_access.deletePop3(messages, source);
        // Advances only for messages that stayed, as the reasons are listed for those alone.
        qsizetype reason = 0;
        for (qsizetype k = 0; k < mine.size(); ++k) {
            if (outcome.deleted.value(k))
                continue;
            stayedRows.insert(pop3Rows[mine[k]]);
            stayed << IncomingTexts::stayedAt(pop3[mine[k]].Subject, source.Host, outcome.stayed.value(reason++));
        }
    }
    // Hands the result back through ticked: of rows 1, 4 and 6 with 4 stayed, the caller gets 1
    // and 6.
    QList<int> gone;
    for (int row : ticked)
        if (!stayedRows.contains(row))
            gone.append(row);
    ticked = gone;
    return stayed;
}

void SelectionRemover::removeTicked(ViewKind kind, const QList<int>& ticked)
{
    MessageRecordList& messages = m_state.*viewerValues(kind).messages;
    // The view is filled again from the shortened list, so that row numbers and records agree. Row
    // numbers taken before this no longer fit.
    messages = WithoutRows(messages, ticked);
    m_views.list(kind).fill(messages);
}
