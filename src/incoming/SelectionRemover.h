#pragma once
#include "incoming/IncomingViews.h"
#include "screens/Screen.h"
#include "incoming/MailAccess.h"
#include "records/RunState.h"
#include "records/TMailUnit.h"
#include "screens/UserDialogs.h"

// "Delete selection" and "Put selection on hold" of a category: the ticked rows are deleted at
// their sources (after being stored on hold), then leave the category list.
class SelectionRemover
{
public:
    SelectionRemover(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen, IncomingViews& views);

    void deleteSelection(ViewKind kind);
    void holdSelection(ViewKind kind);
    // "Move to Junk folder" of the Likely spam: the ticked rows of IMAP sources go to their
    // server's Junk folder and leave the list; the others stay, and the user is told why.
    void moveToJunk();
    // Whether some ticked row of the Likely spam comes from an IMAP source: the move's enabling.
    bool canMoveToJunk() const;

private:
    bool confirm(ViewKind kind, const QString& empty, const QString& noneTicked, QString (*question)(int),
                 QList<int>& ticked);
    // Deletes the ticked rows' messages at their sources; ticked keeps the rows that went, and
    // the result says, one line each, which stayed and why.
    QStringList deleteAtSources(const MessageRecordList& messages, QList<int>& ticked, const QString& loadingTitle);
    void removeTicked(ViewKind kind, const QList<int>& ticked);

    RunState& m_state;
    UserDialogs& m_dialogs;
    MailAccess& m_access;
    Screen& m_screen;
    IncomingViews& m_views;
};

// The server sources of sourceList (no agent), in list order; a row that does not read is left out.
QList<RPOP3Host> ServerSources(const QStringList& sourceList);
// The server source a message came from: the account it names, or for a line from before
// messages named theirs, the one source on its host. Null when none or several could be meant.
const RPOP3Host* MessageSource(const TMailUnit& message, const QList<RPOP3Host>& sources);

// What a move of messages to the Junk folders of their IMAP sources did: the rows that
// moved, one line per row that stayed and the message's subject and why, and the folder used.
struct JunkMove
{
    QList<int> moved;
    QList<int> stayedRows;
    QStringList stayed;        // "subject" on host: why
    QStringList stayedReasons; // why alone, in the order of stayedRows
    QString folder;
};
// Moves the messages of rows (ascending), grouped by source, showing the loading window for
// each source when dialogs is given.
JunkMove MoveToJunk(const MessageRecordList& messages, const QList<int>& rows, const RunState& state,
                    MailAccess& access, UserDialogs* dialogs);

// list without the items of ticked (row numbers in ascending order); the rest keep their order.
template <typename T>
QList<T> WithoutRows(const QList<T>& list, const QList<int>& ticked)
{
    QList<T> kept;
    kept.reserve(list.size() - ticked.size());
    qsizetype next = 0;
    for (qsizetype row = 0; row < list.size(); ++row) {
        if (next < ticked.size() && ticked.at(next) == row) {
            ++next;
            continue;
        }
        kept.append(list.at(row));
    }
    return kept;
}
