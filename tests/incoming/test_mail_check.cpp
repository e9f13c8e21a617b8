/*
 * Runs the mail check and the incoming screen's commands against fakes for the dialogs, the mail
 * access and the screen. A test fills the source list and the fake mailboxes, runs the command,
 * then compares the sorted lists, the dialogs shown, the captions and the log of calls. The log
 * keeps calls in order, so it also shows what encloses what and which sources were never reached.
 * A check that runs to its end replaces the three category lists, even when some sources failed;
 * one that is refused or ended by an error leaves them as they were.
 */
#include "IncomingFakes.h"
#include "incoming/IncomingCommands.h"
#include "incoming/IncomingTexts.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace IncomingTexts;
using namespace Box;

class MailCheckTest : public ::testing::Test, public IncomingFixture
{
protected:
    // The bases are built before this member, so the fixture's state and fakes exist by the time
    // they are passed here. The one fake screen fills both of the last parameters.
    IncomingCommands commands{state, dialogs, access, screen, screen};

    // The member access binds before .*, so viewerValues gives a pointer to one of the state's
    // lists and .* then applies it to this test's state.
    QStringList categoryIds(ViewKind kind) { return ids(state.*viewerValues(kind).messages); }
};

TEST_F(MailCheckTest, RefusesWithoutAnActiveSourceAndKeepsTheLastCheck)
{
    setCategory(ViewKind::Spam, {message("h", "<old>")});
    // Three ways to have nothing active: no rows at all, POP3 rows with "no" and "Yes", and an
    // agent with "0". The capital in "Yes" matters: only the exact lower-case word makes a row
    // active.
    for (const QStringList& sources :
         {QStringList{}, QStringList{pop3Line("h", "no"), pop3Line("k", "Yes"), agentLine(AgentIdExpress, "0")}}) {
        state.SourceList = sources;
        // Without this the second round would find two dialogs where one is expected.
        dialogs.shown.clear();
        commands.check();
        EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindMistake, TitleRestricted, NoSources}}));
        EXPECT_EQ(categoryIds(ViewKind::Spam), QStringList{"<old>"});
        EXPECT_EQ(state.CurrentMode, Mode::Receive);
    }
    // The log is not emptied between rounds, so one look after the loop covers all three.
    EXPECT_EQ(log.filter(QRegularExpression("^receive")).size(), 0);
}

TEST_F(MailCheckTest, ReadsActiveSourcesInListOrderWithTheLoadingWindowAroundAgentsOnly)
{
    state.SourceList = {agentLine(AgentIdOutlook), agentLine(AgentIdExpress), pop3Line("off.example", "no"),
                        pop3Line("pop.example")};
    access.mailboxes[AgentIdOutlook] = {message(AgentIdOutlook, "o1")};
    access.mailboxes[AgentIdExpress] = {message(AgentIdExpress, "e1"), message(AgentIdExpress, "e2")};
    access.mailboxes["pop.example"] = {message("pop.example", "p1")};
    commands.check();

    // One hold spans the whole check, while each agent gets a loading window of its own. The
    // inactive off.example leaves no trace.
    EXPECT_EQ(log, (QStringList{"hold commands", "loading " + CheckingLoading, "receive outlook", "close loading",
                                "loading " + CheckingLoading, "receive mapi", "close loading",
                                "receive pop3 pop.example", "release commands"}));
    // Nothing is set up here that would tag or permit a message, so all four fall into Spam, by
    // source first and then by place in the mailbox.
    EXPECT_EQ(categoryIds(ViewKind::Spam), (QStringList{"o1", "e1", "e2", "p1"}));
    EXPECT_EQ(screen.fake(ViewKind::Spam).messages, state.SpamList);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MailCheckTest, SortsWithTheStoresAsTheyAreNowAndReplacesTheLastCheck)
{
    state.SourceList = {pop3Line("h")};
    SetSetting(state.SettingsList, SettingKeys::Password, "tulip");
    // Saved to the stores only, not to the lists in memory, so the two permitted messages below
    // can be found only if the check loads the stores itself.
    SaveStore(state.SecureListPath, {MakeSecureLine("friend@x", "Friend")});
    // An empty entry must not count as a tag: it would be found in every text, and "other" could
    // not end up in Spam.
    SaveStore(state.TagHistoryPath, {"", "daisy"});
    access.mailboxes["h"] = {message("h", "tagged", "a tulip"), message("h", "friend", {}, {}, "friend@x"),
                             message("h", "earlier", {}, "daisy chain"), message("h", "other")};
    commands.check();
    // The second run reads the same four messages again. If it added to the lists instead of
    // replacing them, the counters would say 2, 4 and 2 instead of 1, 2 and 1.
    commands.check();

    EXPECT_EQ(categoryIds(ViewKind::Clean), QStringList{"tagged"});
    EXPECT_EQ(categoryIds(ViewKind::Listed), (QStringList{"friend", "earlier"}));
    EXPECT_EQ(categoryIds(ViewKind::Spam), QStringList{"other"});
    EXPECT_EQ(screen.captions["actLetters_Clean"], "Tagged messages : 1");
    EXPECT_EQ(screen.captions["actLetters_Listed"], "Permitted messages : 2");
    EXPECT_EQ(screen.captions["actLetters_Spam"], "Likely spam : 1");
}

TEST_F(MailCheckTest, MissingStoresKeepTheListsInMemory)
{
    state.SourceList = {pop3Line("h")};
    // Set in memory while no store is saved. A load that emptied the lists when it finds no file
    // would send both messages to Spam.
    state.SecureList = {MakeSecureLine("kept@x", "")};
    state.TagHistoryList = {"kept"};
    access.mailboxes["h"] = {message("h", "a", {}, {}, "kept@x"), message("h", "b", {}, "kept tag")};
    commands.check();
    EXPECT_EQ(categoryIds(ViewKind::Listed), (QStringList{"a", "b"}));
}

TEST_F(MailCheckTest, NamesEveryFailedSourceOnceAndSortsWhatTheOthersGave)
{
    // The last two rows share a host, and with it the one outcome set for that host, so only their
    // names tell them apart in the report.
    state.SourceList = {pop3Line("good1"),
                        pop3Line("bad.example"),
                        agentLine(AgentIdExpress),
                        pop3Line("stopped"),
                        pop3Line("good2"),
                        pop3Line("shared.example", "yes", "idWork", "Work mail"),
                        pop3Line("shared.example", "yes", "idHome", "Home mail")};
    access.mailboxes["good1"] = {message("good1", "g1")};
    // A source can fail after giving some messages; what it gave is still sorted, between g1 and
    // g2.
    access.mailboxes["bad.example"] = {message("bad.example", "partial")};
    access.outcomes["bad.example"] = ReceiveOutcome::failed("the server refused the login");
    access.outcomes[AgentIdExpress] = ReceiveOutcome::failed("the Maildir could not be read");
    // A cancelled source neither stops the ones after it nor appears in the report.
    access.outcomes["stopped"] = ReceiveOutcome::cancelled();
    access.mailboxes["good2"] = {message("good2", "g2")};
    access.outcomes["shared.example"] = ReceiveOutcome::failed("connection refused");
    commands.check();

    EXPECT_EQ(categoryIds(ViewKind::Spam), (QStringList{"g1", "partial", "g2"}));
    // Four sources failed, yet there is a single dialog, with one line for each in list order.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, KindMistake);
    EXPECT_EQ(dialogs.shown[0].title, TitleRestricted);
    EXPECT_EQ(dialogs.shown[0].text, FailedSourcesIntro
                                         + "\nbad.example: the server refused the login"
                                           "\nOutlook Express: the Maildir could not be read"
                                           "\nWork mail: connection refused\nHome mail: connection refused");
    // The report comes after the lists are shown and counted.
    EXPECT_EQ(screen.captions["actLetters_Spam"], "Likely spam : 3");
}

TEST_F(MailCheckTest, SkippedMessagesAreNamedWithTheirSource)
{
    state.SourceList = {pop3Line("big.example"), agentLine(AgentIdExpress)};
    access.mailboxes["big.example"] = {message("big.example", "m1"), message("big.example", "m3")};
    // The source itself was read, so its two messages are sorted as usual; the skipped one is
    // reported all the same, under the intro that failed sources get.
    ReceiveOutcome read = ReceiveOutcome::read();
    read.skipped = QStringList{"message 2 of 3 was skipped: it is larger than 67108864 bytes"};
    access.outcomes["big.example"] = read;
    ReceiveOutcome local = ReceiveOutcome::read();
    local.skipped = QStringList{"the message 17.M1P2.host was skipped: it is not a regular file"};
    access.outcomes[AgentIdExpress] = local;
    commands.check();

    EXPECT_EQ(categoryIds(ViewKind::Spam), (QStringList{"m1", "m3"}));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text,
              FailedSourcesIntro
                  + "\nbig.example: message 2 of 3 was skipped: it is larger than 67108864 bytes"
                    "\nOutlook Express: the message 17.M1P2.host was skipped: it is not a regular file");
}

// A row that does not read stops nothing: a damaged one is named with its line, a bad Port on
// an active row fails that source alone, and one on an inactive row is not read, as before.
TEST_F(MailCheckTest, DamagedRowsAndBadPortsAreNamedAndTheOtherRowsStillRead)
{
    const QString sep(FieldSeparator);
    QString inactiveBadPort = pop3Line("old.example", "0");
    // With the separators on both sides only a whole field equal to 110 is replaced, not the same
    // digits inside another field.
    inactiveBadPort.replace(sep + "110" + sep, sep + "x" + sep);
    QString activeBadPort = pop3Line("new.example", "yes");
    // Leaves the Port field empty but keeps the number of fields, so the row is complete and fails
    // on its Port, quoted as '' in the report.
    activeBadPort.replace(sep + "110" + sep, sep + sep);
    // What a NUL leaves of a row: the store ends the line at it.
    const QString cut = pop3Line("cut.example").left(12);
    state.SourceList = {cut,
                        pop3Line("good1"),
                        inactiveBadPort,
                        activeBadPort,
                        "three" + sep + "fields" + sep + "only" + sep,
                        pop3Line("good2")};
    access.mailboxes["good1"] = {message("good1", "g1")};
    access.mailboxes["good2"] = {message("good2", "g2")};
    commands.check();

    EXPECT_EQ(categoryIds(ViewKind::Spam), (QStringList{"g1", "g2"}));
    // The active row with the bad Port is stopped before any receive is tried.
    EXPECT_EQ(log.filter(QRegularExpression("^receive")), (QStringList{"receive pop3 good1", "receive pop3 good2"}));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text,
              FailedSourcesIntro
                  + "\npop3.vdb: line 1 is damaged (its last field lacks its end mark), so it is not read"
                    "\nnew.example: '' is not a valid integer value: the Port of the mail source \"new.example\" on "
                    "line 4 of pop3.vdb"
                    "\npop3.vdb: line 5 is damaged (it has 3 of the 7 fields of a mail source), so it is not read");
}

TEST_F(MailCheckTest, ErrorFromASourceEndsTheCheckAndKeepsTheLastOne)
{
    setCategory(ViewKind::Clean, {message("h", "<old>")});
    state.SourceList = {pop3Line("h"), agentLine(AgentIdOutlook), pop3Line("never")};
    access.mailboxes["h"] = {message("h", "new")};
    // A thrown error, unlike a failed outcome, ends the whole check.
    access.receiveThrows[AgentIdOutlook] = "automation failed";
    EXPECT_THROW(commands.check(), QuilletError);

    EXPECT_EQ(categoryIds(ViewKind::Clean), QStringList{"<old>"});
    // "new" had already been received when the error came. Finding it nowhere shows that the lists
    // are replaced only after the last source is done.
    EXPECT_TRUE(state.SpamList.isEmpty());
    // The loading window closes and the commands are released on the way out too; otherwise an
    // error would leave the window blocked.
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{"receive outlook", "close loading", "release commands"}));
    EXPECT_FALSE(log.contains("receive pop3 never"));
}

TEST_F(MailCheckTest, CheckLeavesPageSelectionAndModeAlone)
{
    state.SourceList = {pop3Line("h")};
    access.mailboxes["h"] = {message("h", "1")};
    // The check brings in one message, so index 4 points past it and is still not adjusted.
    state.SelectedIndex = 4;
    screen.shownPage = 5;
    commands.check();
    EXPECT_EQ(state.SelectedIndex, 4);
    EXPECT_EQ(screen.shownPage, 5);
    EXPECT_EQ(state.CurrentMode, Mode::Receive);
}

TEST_F(MailCheckTest, EnteringIncomingShowsTaggedMailWithFreshCounters)
{
    setCategory(ViewKind::Clean, {message("h", "1"), message("h", "2")});
    setCategory(ViewKind::Spam, {message("h", "3")});
    state.SelectedIndex = 1;
    commands.enterIncoming();

    EXPECT_EQ(state.CurrentMode, "msg_clean");
    EXPECT_EQ(screen.panels, "panCheckClean");
    EXPECT_EQ(screen.shownPage, 2);
    EXPECT_EQ(screen.modeTitle, "TAGGED MESSAGES");
    EXPECT_TRUE(screen.topBar);
    EXPECT_FALSE(screen.bottomBar);
    EXPECT_EQ(screen.menus, (QStringList{"menuNewIn", "menuMsgClean"}));
    // A selection made in another list would point at an unrelated message here, so entering
    // clears it.
    EXPECT_EQ(state.SelectedIndex, -1);
    EXPECT_EQ(screen.captions["actLetters_Clean"], "Tagged messages : 2");
    EXPECT_EQ(screen.captions["actLetters_Listed"], "Permitted messages : 0");
    EXPECT_EQ(screen.captions["actLetters_Spam"], "Likely spam : 1");

    commands.back();
    EXPECT_EQ(state.CurrentMode, Mode::Main);
    EXPECT_EQ(screen.panels, "panMainMenu");
    EXPECT_EQ(screen.shownPage, 0);
    EXPECT_FALSE(screen.topBar);
    EXPECT_EQ(screen.menus, QStringList{"menuCP"});
    // back() does not touch the title: it still reads as on the page just left.
    EXPECT_EQ(screen.modeTitle, "TAGGED MESSAGES");
}

} // namespace
