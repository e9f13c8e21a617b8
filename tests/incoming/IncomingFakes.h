/*
 * Lets the incoming commands run without mail servers, windows or a user. IncomingFixture ties the
 * parts together: a run state in a temporary folder, one event log, and the dialogs, screen and
 * mail access built around them. A test fills the mailboxes, outcomes and failures of
 * FakeMailAccess, runs a command, and then reads the log, the run state, the stores and the fake
 * views. The access logs each call before it answers or throws, so failed calls show up in the
 * order too. List and page fakes keep what they were given in public fields instead of logging it.
 */
#pragma once
// Scripted stand-ins for the incoming commands' surroundings. Every fake writes what it is
// asked to do into one shared log, so a test can assert on the order of dialogs, loading
// windows and source calls together.
#include "support/RecordingScreen.h"
#include "support/ScriptedDialogs.h"
#include "incoming/IncomingViews.h"
#include "incoming/MailAccess.h"
#include "incoming/ViewerValues.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/RunState.h"
#include "records/Store.h"
#include "screens/UserDialogs.h"
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>

// A message list without a window. The ticks run parallel to the messages by row, and the counters
// let a test see how often a command filled, selected or focused, even when the final state is the
// same.
class FakeList : public MessageListView
{
public:
    void fill(const MessageRecordList& newMessages) override
    {
        messages = newMessages;
        // A new fill clears all ticks and gives one to each row, which keeps both lists equally
        // long. The selected row is left as it was.
        checks = QList<bool>(messages.size(), false);
        ++fills;
    }
    int rowCount() const override { return messages.size(); }
    // value() answers false for a row outside the list, whereas setChecked() and tick() index
    // directly and need an existing row.
    bool isChecked(int row) const override { return checks.value(row); }
    void setChecked(int row, bool checked) override { checks[row] = checked; }
    void setAllChecked(bool checked) override { checks.fill(checked); }
    // Rows come in ascending order, whatever the order in which they were ticked.
    QList<int> checkedRows() const override
    {
        QList<int> rows;
        for (int row = 0; row < checks.size(); ++row)
            if (checks[row])
                rows.append(row);
        return rows;
    }
    int selectedRow() const override { return selected; }
    // Stores the row without a range check, so a test sees exactly what the command asked for, -1
    // for no row included.
    void selectRow(int row) override
    {
        selected = row;
        ++selections;
    }
    void giveFocus() override { ++focused; }

    // Ticks rows as a user would before a command; ticks set earlier stay.
    void tick(std::initializer_list<int> rows)
    {
        for (int row : rows)
            checks[row] = true;
    }

    MessageRecordList messages;
    QList<bool> checks;
    int selected = -1;
    int selections = 0;
    int focused = 0;
    int fills = 0;
};

// A message page that keeps the last text shown. Showing another message does not touch the tick,
// so a command that wants it changed has to call setChecked().
class FakePage : public MessagePage
{
public:
    void show(const QString& f, const QString& s, const QString& b) override
    {
        from = f;
        subject = s;
        body = b;
    }
    bool isChecked() const override { return checked; }
    void setChecked(bool c) override { checked = c; }

    QString from, subject, body;
    bool checked = false;
};

// The main window as the incoming commands see it: the recording screen and the message views.
class FakeScreen : public RecordingScreen, public IncomingViews
{
public:
    // The base class takes the log by pointer, the other fakes by reference; it is the same log,
    // and it must outlive the screen.
    FakeScreen(RunState& state, EventLog& log) : RecordingScreen(state, &log) {}
    // The kind's numeric value is the index, so it must lie within 0 to 3, the size of both
    // arrays.
    MessageListView& list(ViewKind kind) override { return lists[int(kind)]; }
    MessagePage& page(ViewKind kind) override { return pages[int(kind)]; }

    // The same object that list() returns, but with its concrete type, so that a test reaches the
    // ticks and counters.
    FakeList& fake(ViewKind kind) { return lists[int(kind)]; }
    FakePage& fakePage(ViewKind kind) { return pages[int(kind)]; }

    FakeList lists[4];
    FakePage pages[4];
};

// Serves scripted mailboxes and records every call in the log.
class FakeMailAccess : public MailAccess
{
public:
    explicit FakeMailAccess(EventLog& log) : log(log) {}

    ReceiveOutcome receivePop3(TMailUnitList& list, const RPOP3Host& source) override
    {
        log.append("receive pop3 " + source.Host);
        return serve(source.Host, list);
    }
    ReceiveOutcome receiveMapi(TMailUnitList& list) override
    {
        log.append("receive mapi");
        return serve(AgentIdExpress, list);
    }
    ReceiveOutcome receiveOutlook(TMailUnitList& list) override
    {
        log.append("receive outlook");
        return serve(AgentIdOutlook, list);
    }
    // Reports one flag per message in the order given, and a reason only for those that stayed.
    // With ids a and b and a reason set for b, deleted is [true, false] and stayed holds that one
    // reason.
    DeleteOutcome deletePop3(const QList<Pop3Message>& messages, const RPOP3Host& source) override
    {
        QStringList ids;
        for (const Pop3Message& m : messages)
            ids << m.messageId;
        log.append(QStringLiteral("delete pop3 %1 [%2]").arg(source.Host, ids.join(',')));
        // Thrown after the log entry, so a test can see that the deletion was attempted, and
        // before any outcome is built.
        if (deleteThrows.contains(source.Host))
            throw QuilletError(deleteThrows[source.Host]);
        DeleteOutcome outcome;
        for (const Pop3Message& m : messages) {
            outcome.deleted << !staysAtSource.contains(m.messageId);
            if (staysAtSource.contains(m.messageId))
                outcome.stayed << staysAtSource[m.messageId];
        }
        return outcome;
    }
    bool deleteMapi(const QStringList& ids) override
    {
        log.append("delete mapi [" + ids.join(',') + "]");
        return true;
    }
    bool deleteOutlook(const QStringList& ids) override
    {
        log.append("delete outlook [" + ids.join(',') + "]");
        return true;
    }

    // Logs the UIDL keys, unlike deletePop3(), which logs Message-IDs. Which messages stay is
    // still looked up by Message-ID, so one entry in staysAtSource serves both calls.
    MoveOutcome moveToJunk(const QList<Pop3Message>& messages, const RPOP3Host& source) override
    {
        QStringList keys;
        for (const Pop3Message& m : messages)
            keys << m.uidl;
        log.append(QStringLiteral("move junk %1 [%2]").arg(source.Host, keys.join(',')));
        MoveOutcome outcome;
        outcome.folder = junkFolder;
        for (const Pop3Message& m : messages) {
            outcome.moved << !staysAtSource.contains(m.messageId);
            if (staysAtSource.contains(m.messageId))
                outcome.stayed << staysAtSource[m.messageId];
        }
        return outcome;
    }

    // The key is the host for POP3, and AgentIdExpress or AgentIdOutlook for the agents.
    std::map<QString, TMailUnitList> mailboxes; // by host or agent id
    std::map<QString, ReceiveOutcome> outcomes; // Read when missing
    // The text for a host or agent becomes the message of the QuilletError; deleteThrows is
    // consulted by deletePop3() alone.
    QHash<QString, QString> receiveThrows, deleteThrows;
    QHash<QString, QString> staysAtSource; // Message-ID: why its deletion or move left it
    QString junkFolder = QStringLiteral("Junk");
    // A reference, so the log has to be created before this object and outlive it.
    EventLog& log;

private:
    // Common end of the three receive calls. The mailbox is not emptied, so a second check
    // receives the same messages again.
    ReceiveOutcome serve(const QString& key, TMailUnitList& list)
    {
        // Appended before the possible throw, so a source can be scripted that delivers some
        // messages and then fails. An unknown key yields an empty mailbox.
        list.append(mailboxes[key]);
        if (receiveThrows.contains(key))
            throw QuilletError(receiveThrows[key]);
        auto it = outcomes.find(key);
        return it == outcomes.end() ? ReceiveOutcome::read() : it->second;
    }
};

// Builds a message whose texts follow from its id: "m1" gives the sender "Sender of m1" and the
// subject "Subject m1". An empty subject counts as not given, so a test that needs one must clear
// it afterwards. The date is fixed to keep expected texts stable.
inline TMailUnit message(const QString& source, const QString& id, const QString& subject = {},
                         const QString& body = {}, const QString& fromAddress = {})
{
    TMailUnit unit;
    unit.Source = source;
    unit.MessageId = id;
    unit.FromName = "Sender of " + id;
    unit.FromAddress = fromAddress;
    unit.Subject = subject.isEmpty() ? "Subject " + id : subject;
    unit.Body = body;
    unit.Date = QDateTime(QDate(2026, 3, 4), QTime(15, 16, 17));
    return unit;
}

// A source line in stored form. Without an id it gets "id" plus the host, "home.example" giving
// "idhome.example", so different hosts have different ids.
inline QString pop3Line(const QString& host, const QString& active = "yes", const QString& id = {},
                        const QString& name = {})
{
    RPOP3Host source;
    source.Id = id.isEmpty() ? "id" + host : id;
    source.Name = name;
    source.Host = host;
    source.Login = "user";
    source.Password = "secret";
    source.Active = active;
    return POP3HostToStr(source);
}

// An agent's line has only its id and active flag set; host and login keep their defaults.
inline QString agentLine(const QString& id, const QString& active = "yes")
{
    RPOP3Host source;
    source.Id = id;
    source.Active = active;
    return POP3HostToStr(source);
}

// A program folder in a temporary directory with the fakes around a run state.
struct IncomingFixture
{
    IncomingFixture() { state.setFolder(dir.path()); }

    // Puts the given messages into a category list and its view, as a check would.
    void setCategory(ViewKind kind, const QList<TMailUnit>& units)
    {
        // viewerValues() yields a pointer to a member of RunState, which picks the list belonging
        // to this kind.
        MessageRecordList& messages = state.*viewerValues(kind).messages;
        messages.clear();
        for (const TMailUnit& unit : units)
            messages.append(RecordOf(unit));
        // The view gets the same records in the same order, so a row number means the same message
        // in both.
        screen.list(kind).fill(messages);
    }
    QStringList ids(const MessageRecordList& messages) const
    {
        QStringList result;
        for (const MessageRecord& message : messages)
            result.append(message.unit.MessageId);
        return result;
    }
    QStringList ids(const QStringList& lines) const
    {
        QStringList result;
        TMailUnit unit;
        for (const QString& line : lines) {
            StrToMailUnit(unit, line);
            result.append(unit.MessageId);
        }
        return result;
    }
    // Reads the hold list from its file and not from the run state, so it shows what a command
    // really saved.
    QStringList storedIds() const
    {
        QStringList lines;
        LoadStore(state.HoldListPath, lines);
        return ids(lines);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The log must exist before the three fakes that refer to it, and the folder is
    // removed last.
    QTemporaryDir dir;
    RunState state;
    EventLog log;
    FakeDialogs dialogs{log};
    FakeScreen screen{state, log};
    FakeMailAccess access{log};
};
