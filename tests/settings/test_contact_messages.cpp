/*
 * Checks how one message is written to ticked entries of the secure list, from the refusals before
 * the editor opens to the box that reports the result. A test chooses the outgoing agent, may
 * install an editor handler with typeAndSend, and then calls send, which runs a new controller
 * over the fixture's shared state. The outcome is read from the boxes shown and from what the
 * recording sendmail received; the last test reads the screen log instead, to check the order of
 * events. ContactMessages and AcceptMessageText are also called directly, for the field rules and
 * the blank-text rule.
 */
#include "SendingFixture.h"

#include <QFile>
#include <QTimer>

namespace {

class ContactMessageTest : public SendingTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the mail stores and points SendmailPath at the
        // recorder. The rows below are 0 to 3, the numbers the tests tick.
        SendingTest::SetUp();
        state.SecureList = {secureLine(QStringLiteral("anna@example.org"), QStringLiteral("Anna Berg")),
                            secureLine(QStringLiteral("bob@example.org"), QStringLiteral(" Bob ")),
                            secureLine(QStringLiteral("carl@example.org"), QString()),
                            secureLine(QStringLiteral("dora@example.org"), QStringLiteral("Dora"))};
    }

    // The user types subject and text and clicks "Send".
    void typeAndSend(const QString& subject, const QString& text)
    {
        // The handler runs later, inside sendMessage, so it copies subject and text instead of
        // referring to parameters that are gone by then. It stays installed until replaced, and
        // its checks require the editor to open blank each time.
        settingsDialogs.onMessage = [subject, text](MessageDraft& draft) {
            EXPECT_TRUE(draft.subject.isEmpty());
            EXPECT_TRUE(draft.text.isEmpty());
            draft = {subject, text};
            return true;
        };
    }

    void send(const QList<int>& ticked)
    {
        ContactMessageController controller(state, box, settingsDialogs, screen);
        controller.sendMessage(ticked);
    }
};

const Shown Restricted(const QString& text)
{
    return {Box::KindMistake, Box::TitleRestricted, text};
}
const Shown Completed(const QString& text)
{
    return {Box::KindInfo, Box::TitleCompleted, text};
}

} // namespace

TEST_F(ContactMessageTest, RefusesWithoutTicksOrOutgoingAgentBeforeTheEditorOpens)
{
    // With an agent set, the ticks are the sole ground for the first three refusals; the last send
    // turns this round, with a valid tick and no agent.
    setAgent(AgentIdExpress);
    send({});
    send({7, -1}); // rows that are not on the list count as no tick
    state.SecureList.clear();
    send({0});
    state.SecureList = {secureLine(QStringLiteral("anna@example.org"), QStringLiteral("Anna"))};
    setAgent(QString());
    send({0});

    EXPECT_EQ(
        box.shown,
        (QList<Shown>{Restricted(ContactMessageText::NothingTicked), Restricted(ContactMessageText::NothingTicked),
                      Restricted(ContactMessageText::NothingTicked), Restricted(ContactMessageText::NoAgent)}));
    EXPECT_EQ(settingsDialogs.messageEditorShown, 0);
    EXPECT_EQ(sendmail.callCount(), 0);
}

TEST_F(ContactMessageTest, CancelInTheEditorSendsNothing)
{
    // No handler is installed, so the scripted editor answers Cancel. Cancelling is silent: not
    // even a box appears.
    setAgent(AgentIdExpress);
    send({0, 1});
    EXPECT_EQ(settingsDialogs.messageEditorShown, 1);
    EXPECT_TRUE(box.shown.isEmpty());
    EXPECT_EQ(sendmail.callCount(), 0);
}

TEST_F(ContactMessageTest, MessageFieldsFollowTheTickedEntries)
{
    // Row 1 is ticked twice and the ticks are out of order, yet three units come back, for rows 0,
    // 1 and 3.
    const TMailUnitList units = ContactMessages(state.SecureList, {3, 1, 0, 1}, AgentIdOutlook,
                                                {QStringLiteral("  "), QStringLiteral("\r\n  Hello there\r\n\r\n ")});
    ASSERT_EQ(units.size(), 3);
    QStringList addresses, names;
    for (const TMailUnit& unit : units) {
        addresses.append(unit.SenderAddress);
        names.append(unit.SenderName);
        EXPECT_EQ(unit.Source, AgentIdOutlook);
        EXPECT_EQ(unit.Subject, QStringLiteral("message")) << "a blank subject becomes \"message\"";
        EXPECT_EQ(unit.Body, QStringLiteral("Hello there"));
        // Blanking the five checked fields and comparing with a default unit covers the remaining
        // fields without naming them.
        TMailUnit rest = unit;
        rest.Source = rest.SenderAddress = rest.SenderName = rest.Subject = rest.Body = QString();
        EXPECT_EQ(rest, TMailUnit()) << "every other field stays empty, the date zero";
    }
    EXPECT_EQ(addresses, (QStringList{"anna@example.org", "bob@example.org", "dora@example.org"}))
        << "secure-list order, each entry once";
    EXPECT_EQ(names, (QStringList{"Anna Berg", " Bob ", "Dora"})) << "the name is not trimmed";

    const TMailUnitList typed =
        ContactMessages(state.SecureList, {2}, AgentIdExpress, {QStringLiteral("  Meeting  "), QStringLiteral("x")});
    EXPECT_EQ(typed.value(0).Subject, QStringLiteral("Meeting"));
    EXPECT_EQ(typed.value(0).SenderName, QString()) << "no fallback to the address";
}

TEST_F(ContactMessageTest, EditorRefusesABlankText)
{
    EXPECT_FALSE(AcceptMessageText(box, QStringLiteral(" \r\n\t \r\n")));
    EXPECT_TRUE(AcceptMessageText(box, QStringLiteral(" a ")));
    EXPECT_EQ(box.shown, QList<Shown>{Restricted(ContactMessageText::EmptyText)});
}

// Each agent sends one message of its own per ticked entry through sendmail.
TEST_F(ContactMessageTest, SendsOneMessagePerTickedEntryThroughEitherAgent)
{
    for (const QString& agent : {AgentIdExpress, AgentIdOutlook}) {
        SCOPED_TRACE(agent.toStdString());
        // A recorder for each agent starts its call count at zero, so calls 1 to 3 belong to this
        // round alone.
        RecordingSendmail recorder;
        SetSetting(state.SettingsList, SettingKeys::SendmailPath, recorder.path());
        box.shown.clear();
        setAgent(agent);
        typeAndSend(QStringLiteral("News"), QStringLiteral("Dear friends,\r\nwe moved.\r\n"));
        send({0, 2, 3});

        EXPECT_EQ(box.shown, QList<Shown>{Completed(ContactMessageText::Sent)});
        ASSERT_EQ(recorder.callCount(), 3);
        const QByteArray first = recorder.message(1);
        EXPECT_TRUE(first.contains("Subject: News\n")) << first.constData();
        EXPECT_TRUE(first.contains("we moved.")) << first.constData();
        for (int call = 1; call <= 3; ++call)
            EXPECT_EQ(recorder.arguments(call), (QStringList{"-t", "-i"})) << "recipients travel in the headers";
        QStringList to;
        for (int call = 1; call <= 3; ++call) {
            const QByteArray m = recorder.message(call);
            const qsizetype at = m.indexOf("\nTo: ");
            to.append(QString::fromUtf8(m.mid(at + 5, m.indexOf('\n', at + 1) - at - 5)));
        }
        // Outlook items carry the address alone; Simple MAPI the name too.
        if (agent == AgentIdExpress)
            EXPECT_EQ(to, (QStringList{"Anna Berg <anna@example.org>", "carl@example.org", "Dora <dora@example.org>"}));
        else
            EXPECT_EQ(to, (QStringList{"anna@example.org", "carl@example.org", "dora@example.org"}));
    }
}

// A send that fails is never reported as success: the message says how many of how many were
// not sent and why, and the other messages still go out.
TEST_F(ContactMessageTest, ReportsEveryMessageThatWasNotSent)
{
    struct Case
    {
        const char* name;
        QString agent;
        QList<int> statuses;
        // Points both store paths at a folder that does not exist, which makes either agent count
        // as not installed.
        bool removeStores;
        QString expected;
        int calls;
    };
    // Exit statuses are given in call order: {0, 75, 0} fails the second entry, bob, while {1, 0,
    // 1} fails anna and carl, whose shared reason is told once with both addresses. A refusal
    // still leaves 3 calls; an unusable agent gives 0.
    const QList<Case> cases = {
        {"the mail program refuses the second",
         AgentIdExpress,
         {0, 75, 0},
         false,
         "1 of 3 messages could not be sent.\nThe message to bob@example.org was not sent: the mail program "
         "%SENDMAIL% refused it (exit status 75).",
         3},
        {"the mail program refuses two",
         AgentIdOutlook,
         {1, 0, 1},
         false,
         "2 of 3 messages could not be sent.\nThe message to anna@example.org, carl@example.org was not sent: the "
         "mail program %SENDMAIL% refused it (exit status 1).",
         3},
        {"Outlook Express not installed",
         AgentIdExpress,
         {},
         true,
         "3 of 3 messages could not be sent.\nThe mail agent for outgoing messages, Outlook Express, is not "
         "installed.",
         0},
        {"MS Outlook not installed",
         AgentIdOutlook,
         {},
         true,
         "3 of 3 messages could not be sent.\nThe mail agent for outgoing messages, MS Outlook, is not installed.",
         0},
        {"an id that is neither agent",
         QStringLiteral("pop3-7"),
         {},
         false,
         "3 of 3 messages could not be sent.\nThe mail agent for outgoing messages, \"pop3-7\", is neither "
         "Outlook Express nor MS Outlook. Choose one under Mailing agents.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSendmail recorder;
        recorder.setExitStatuses(c.statuses);
        SetSetting(state.SettingsList, SettingKeys::SendmailPath, recorder.path());
        const QString missing = stores.filePath(QStringLiteral("gone"));
        // Both paths are set in every round because the state is shared: the case after the two
        // "not installed" ones needs the real stores back.
        SetSetting(state.SettingsList, SettingKeys::MaildirPath, c.removeStores ? missing : maildir);
        SetSetting(state.SettingsList, SettingKeys::MailSpoolPath, c.removeStores ? missing : spool);
        box.shown.clear();
        setAgent(c.agent);
        typeAndSend(QStringLiteral("News"), QStringLiteral("Hello"));
        send({0, 1, 2});
        QString expected = c.expected;
        expected.replace(QStringLiteral("%SENDMAIL%"), recorder.path());
        EXPECT_EQ(box.shown, QList<Shown>{Restricted(expected)});
        EXPECT_EQ(recorder.callCount(), c.calls);
    }
}

TEST_F(ContactMessageTest, AnEntryWithoutAddressIsNamedInTheReport)
{
    // This becomes row 4, after the four from SetUp. Row 0 is sent and row 4 fails, hence "1 of 2"
    // and a single sendmail call.
    state.SecureList.append(QStringLiteral("broken line without separator"));
    setAgent(AgentIdExpress);
    typeAndSend(QStringLiteral("News"), QStringLiteral("Hello"));
    send({0, 4});
    EXPECT_EQ(box.shown, QList<Shown>{Restricted(QStringLiteral(
                             "1 of 2 messages could not be sent.\nThe message to (no address) was not sent: "
                             "Outlook Express did not accept it."))});
    EXPECT_EQ(sendmail.callCount(), 1);
}

// While the mail program works, the windows keep turning and every command of the main window
// is held; the result is told only once they are released.
TEST_F(ContactMessageTest, TheWindowTurnsWithItsCommandsHeldWhileTheMailProgramWorks)
{
    const QString slow = stores.filePath(QStringLiteral("slow-sendmail"));
    // The script reads all its input before sleeping, so the message can be written in full. 0.3
    // seconds leaves time for about 15 ticks of 20 ms.
    ASSERT_TRUE(writeFileBytes(slow, "#!/bin/sh\ncat > /dev/null\nsleep 0.3\n"));
    ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetSetting(state.SettingsList, SettingKeys::SendmailPath, slow);
    setAgent(AgentIdOutlook);
    typeAndSend(QStringLiteral("News"), QStringLiteral("We moved."));
    QStringList seenWhileSending;
    QTimer ticker;
    // Each tick notes the newest log entry. On an empty log value(-1) gives an empty string, so a
    // tick before the commands are held would fail the check below.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { seenWhileSending.append(screenLog.value(screenLog.size() - 1)); });
    ticker.start(20);
    FakeDialogs loggedBox(screenLog); // the box writes into the screen's log
    ContactMessageController(state, loggedBox, settingsDialogs, screen).sendMessage({0});
    ticker.stop();

    EXPECT_EQ(screenLog, (QStringList{"hold commands", "release commands", "box info: " + ContactMessageText::Sent}));
    // Without this check the loop below would pass even if no tick had come.
    ASSERT_FALSE(seenWhileSending.isEmpty()) << "the event loop did not turn while sendmail ran";
    for (const QString& seen : seenWhileSending)
        EXPECT_EQ(seen, "hold commands");
}
