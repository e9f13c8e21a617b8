/*
 * Runs the delete and hold commands of IncomingCommands on ticked rows, with fakes for the screen,
 * the dialogs and the mail sources. A test fills a category and the source list in the shared
 * state, ticks rows by index, calls the command and then compares four things: the category list,
 * the dialogs shown, the ordered call log and the hold store file. Rows have to be ticked after
 * the category is filled, since a tick is an index into it. Together the tests pin the order
 * confirm, store (for hold), contact sources, update the list, and what is left when a step
 * refuses or fails.
 */
#include "IncomingFakes.h"
#include "incoming/IncomingCommands.h"
#include "incoming/IncomingTexts.h"
#include "records/RecordLine.h"
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace IncomingTexts;
using namespace Box;

class DeleteHoldTest : public ::testing::Test, public IncomingFixture
{
protected:
    // Row n holds id "mn", so ticking {1, 3} means m1 and m3. All five rows name the source "h",
    // which the list has, so a deletion needs one connection.
    void fiveSpam()
    {
        setCategory(ViewKind::Spam, {message("h", "m0"), message("h", "m1"), message("h", "m2"), message("h", "m3"),
                                     message("h", "m4")});
        state.SourceList = {pop3Line("h")};
    }
    FakeList& spamList() { return screen.fake(ViewKind::Spam); }
    QStringList spamIds() { return ids(state.SpamList); }
    // Keeps the log's order but drops entries such as "hold commands" and "release commands", so a
    // test can compare the traffic with the sources alone.
    QStringList sourceCalls() { return log.filter(QRegularExpression("^(delete|loading|close)")); }

    // Base classes are constructed before members, so the fixture's state and fakes exist when
    // they are handed over here. The one screen fake fills both of the last two roles.
    IncomingCommands commands{state, dialogs, access, screen, screen};
};

using Command = void (IncomingCommands::*)(ViewKind);

TEST_F(DeleteHoldTest, RefusalsAndCancelChangeNothing)
{
    // Both commands must refuse in the same order and differ only in their texts, so one loop runs
    // the same four steps for each.
    struct
    {
        Command command;
        QString empty, noneTicked, question;
    } cases[] = {
        {&IncomingCommands::deleteSelection, NothingToDelete, NoneSelectedToDelete, confirmDelete(1)},
        {&IncomingCommands::holdSelection, NothingToHold, NoneSelectedToHold, confirmHold(1)},
    };
    for (const auto& c : cases) {
        // Without this the second command's list would start with the first one's four dialogs.
        dialogs.shown.clear();
        // An empty category has its own refusal, which comes before the question of whether
        // anything is ticked.
        setCategory(ViewKind::Listed, {});
        (commands.*c.command)(ViewKind::Listed);
        setCategory(ViewKind::Listed, {message("h", "a")});
        (commands.*c.command)(ViewKind::Listed);
        // Only the row tick counts, not the content page's check box.
        screen.fakePage(ViewKind::Listed).checked = true;
        (commands.*c.command)(ViewKind::Listed);
        screen.fake(ViewKind::Listed).tick({0});
        // The answer is queued just before the run that gets as far as the question; the three
        // runs before it are refused without asking. Tests that queue no answer see the command go
        // ahead.
        dialogs.answers = {"cancel"};
        (commands.*c.command)(ViewKind::Listed);

        EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindMistake, TitleRestricted, c.empty},
                                               {KindMistake, TitleRestricted, c.noneTicked},
                                               {KindMistake, TitleRestricted, c.noneTicked},
                                               {KindQuestion, TitleConfirm, c.question}}));
        EXPECT_EQ(ids(state.PermittedList), QStringList{"a"});
        // Cancelling keeps the tick, so the same choice can be confirmed later.
        EXPECT_TRUE(screen.fake(ViewKind::Listed).isChecked(0));
    }
    // The log is not cleared in the loop, so this covers all eight runs, four for each command.
    EXPECT_TRUE(sourceCalls().isEmpty());
    EXPECT_FALSE(QFile::exists(state.HoldListPath));
}

TEST_F(DeleteHoldTest, TickedRowsOneAndThreeOfFiveLeaveTheCategory)
{
    fiveSpam();
    // Index and caption get known values before the deletion, so the checks further down can tell
    // that the command left both alone.
    state.SelectedIndex = 3;
    screen.captions["actLetters_Spam"] = "Likely spam : 5";
    spamList().tick({1, 3});
    commands.deleteSelection(ViewKind::Spam);

    EXPECT_EQ(spamIds(), (QStringList{"m0", "m2", "m4"}));
    // The list on the screen has to be refreshed from the state, not just the state changed.
    EXPECT_EQ(spamList().messages, state.SpamList);
    EXPECT_EQ(spamList().checkedRows(), QList<int>{});
    EXPECT_EQ(dialogs.shown,
              (QList<Shown>{{KindQuestion, TitleConfirm, confirmDelete(2)}, {KindInfo, TitleCompleted, Deleted}}));
    // Two messages of one source share a single connection, with the ids in row order, and the
    // loading notice encloses it.
    EXPECT_EQ(sourceCalls(), (QStringList{"loading " + DeletingLoading, "delete pop3 h [m1,m3]", "close loading"}));
    EXPECT_EQ(state.SelectedIndex, 3);
    EXPECT_EQ(screen.captions["actLetters_Spam"], "Likely spam : 5");
    EXPECT_FALSE(QFile::exists(state.HoldListPath));
}

TEST_F(DeleteHoldTest, EveryRowTickedEmptiesTheCategory)
{
    fiveSpam();
    // Ticks through the viewer's own command instead of the fake, so selectAll and deleteSelection
    // are shown to agree on what a ticked row is.
    commands.viewer(ViewKind::Spam).selectAll();
    commands.deleteSelection(ViewKind::Spam);
    EXPECT_TRUE(state.SpamList.isEmpty());
    // The same command on the emptied category now gets the refusal for an empty list, not the one
    // for nothing ticked.
    commands.deleteSelection(ViewKind::Spam);
    EXPECT_EQ(dialogs.shown.last(), (Shown{KindMistake, TitleRestricted, NothingToDelete}));
}

TEST_F(DeleteHoldTest, AgentsOnceEachThenOneConnectionPerPop3SourceInListOrder)
{
    // Listed in this order on purpose: the rows mix them the other way round.
    state.SourceList = {agentLine(AgentIdExpress), pop3Line("b.example", "no"), pop3Line("gone.example", "yes", "x"),
                        pop3Line("a.example")};
    // Index 2 is gone.example, so the row g1 now names a source that the list no longer has.
    state.SourceList.removeAt(2); // removed after the check
    setCategory(ViewKind::Clean,
                {message("a.example", "a1"), message(AgentIdExpress, "e1"), message("b.example", "b1"),
                 message(AgentIdOutlook, "o1"), message("a.example", "a2"), message(AgentIdExpress, "e2"),
                 message("gone.example", "g1"), message("b.example", "untouched")});
    // Seven of the eight rows are ticked; "untouched" shares its source with b1 and must survive
    // the deletion of b1.
    screen.fake(ViewKind::Clean).tick({0, 1, 2, 3, 4, 5, 6});
    commands.deleteSelection(ViewKind::Clean);

    // The agents go first, without a loading notice: e1 and e2 from rows 1 and 5 are joined in one
    // call, and o1 is deleted although the source list has no line for its agent. The POP3 sources
    // follow in source list order, so b.example comes before a.example even though a1 is row 0.
    EXPECT_EQ(log.filter(QRegularExpression("^(delete|loading|close|hold|release)")),
              (QStringList{"hold commands", "delete mapi [e1,e2]", "delete outlook [o1]", "loading " + DeletingLoading,
                           "delete pop3 b.example [b1]", "close loading", "loading " + DeletingLoading,
                           "delete pop3 a.example [a1,a2]", "close loading", "release commands"}));
    // The message whose source is gone cannot be deleted: its row stays, and the user is told.
    EXPECT_EQ(ids(state.TaggedList), (QStringList{"g1", "untouched"}));
    // The 7 counts the ticked messages, not the six that were deleted; the one that stayed is
    // named with its subject and source.
    EXPECT_EQ(dialogs.shown.last(),
              (Shown{KindMistake, TitleRestricted, notAllDeleted(7, {stayedNoSource("Subject g1", "gone.example")})}));
}

// Rows name the account they came from: two accounts on one server are each asked for their
// own messages only, and an older row that could belong to either is not guessed at.
TEST_F(DeleteHoldTest, EachAccountOnAServerDeletesOnlyItsOwnMessages)
{
    state.SourceList = {pop3Line("mail.example", "yes", "carol"), pop3Line("mail.example", "yes", "alice")};
    TMailUnit fromCarol = message("mail.example", "same");
    // Reserved1 tells the accounts apart here. The two messages share both server and id, so
    // neither of those could decide which account to ask.
    fromCarol.Reserved1 = "carol";
    TMailUnit fromAlice = message("mail.example", "same");
    fromAlice.Reserved1 = "alice";
    const TMailUnit older = message("mail.example", "old");
    setCategory(ViewKind::Spam, {fromCarol, fromAlice, older});
    // Ticks carol's row and the older one. Alice's row has the same id as carol's but is not
    // ticked, so removing rows by id alone would lose it.
    spamList().tick({0, 2});
    commands.deleteSelection(ViewKind::Spam);

    EXPECT_EQ(log.filter("delete pop3"), QStringList{"delete pop3 mail.example [same]"});
    EXPECT_EQ(state.SpamList.size(), 2);
    // Both rows had the id "same", so the account is what proves that the right one was left.
    EXPECT_EQ(state.SpamList[0].unit.Reserved1, "alice");
    EXPECT_EQ(ids(state.SpamList), (QStringList{"same", "old"}));
    EXPECT_EQ(dialogs.shown.last(),
              (Shown{KindMistake, TitleRestricted, notAllDeleted(2, {stayedNoSource("Subject old", "mail.example")})}));
}

// A message the server kept stays in the list and out of the hold store; the others go.
TEST_F(DeleteHoldTest, WhatStaysAtItsSourceStaysInTheListAndOffHold)
{
    fiveSpam();
    // The fake reports m1 as kept, with this reason, instead of throwing, so the command carries
    // on with the other messages.
    access.staysAtSource["m1"] = "the server holds another message under its unique id now";
    spamList().tick({0, 1, 2});
    commands.holdSelection(ViewKind::Spam);
    EXPECT_EQ(spamIds(), (QStringList{"m1", "m3", "m4"}));
    // The store is written before a source is contacted, as the failing server test shows, so a
    // message that turns out to stay must be out of it again by the end.
    EXPECT_EQ(storedIds(), (QStringList{"m0", "m2"}));
    EXPECT_EQ(dialogs.shown.last(),
              (Shown{KindMistake, TitleRestricted,
                     notAllHeld(3, {stayedAt("Subject m1", "h",
                                             "the server holds another message under its unique id now")})}));
}

// A source row whose Port does not read keeps its own messages, with the reason; the rows of
// the other sources are deleted, and a damaged row of no ticked message changes nothing.
TEST_F(DeleteHoldTest, SourceWithABadPortKeepsOnlyItsOwnMessages)
{
    const QString sep(FieldSeparator);
    QString badPort = pop3Line("b");
    // The separators on both sides make the replacement hit a whole field equal to "110", not
    // digits inside some other field.
    badPort.replace(sep + "110" + sep, sep + "x1" + sep);
    QString otherBadPort = pop3Line("z", "0");
    // Leaves this Port field empty. No ticked message names "z", so this row must neither stop the
    // command nor appear in its report.
    otherBadPort.replace(sep + "110" + sep, sep + sep);
    state.SourceList = {pop3Line("a"), badPort, otherBadPort, pop3Line("c")};
    setCategory(ViewKind::Clean, {message("a", "a1"), message("b", "b1"), message("c", "c1")});
    for (Command command : {&IncomingCommands::deleteSelection, &IncomingCommands::holdSelection}) {
        // Each pass has to see its own deletions only; the hold pass would otherwise find the
        // entries of the delete pass too.
        log.clear();
        screen.fake(ViewKind::Clean).tick({0, 1, 2});
        (commands.*command)(ViewKind::Clean);

        EXPECT_EQ(log.filter("delete pop3"), (QStringList{"delete pop3 a [a1]", "delete pop3 c [c1]"}));
        EXPECT_EQ(ids(state.TaggedList), QStringList{"b1"});
        const QString why =
            "'x1' is not a valid integer value: the Port of the mail source \"b\" on line 2 of pop3.vdb";
        const QString text = command == &IncomingCommands::deleteSelection
                                 ? notAllDeleted(3, {stayedAt("Subject b1", "b", why)})
                                 : notAllHeld(3, {stayedAt("Subject b1", "b", why)});
        EXPECT_EQ(dialogs.shown.last(), (Shown{KindMistake, TitleRestricted, text}));
        // A pass leaves only b1 in the category, so the three rows are put back for the next
        // command to tick.
        setCategory(ViewKind::Clean, {message("a", "a1"), message("b", "b1"), message("c", "c1")});
    }
    // Only the hold pass writes here, and b1 is missing because it never left its source.
    EXPECT_EQ(storedIds(), (QStringList{"a1", "c1"}));
}

TEST_F(DeleteHoldTest, FailingServerKeepsTheCategoryAndStopsTheCommand)
{
    setCategory(ViewKind::Clean, {message("a", "a1"), message("b", "b1"), message("c", "c1")});
    state.SourceList = {pop3Line("a"), pop3Line("b"), pop3Line("c")};
    screen.fake(ViewKind::Clean).tick({0, 1, 2});
    // Unlike a message that stays, this is an exception for the whole source. It strikes after "a"
    // has been dealt with and before "c".
    access.deleteThrows["b"] = "b: connection refused";
    EXPECT_THROW(commands.holdSelection(ViewKind::Clean), QuilletError);

    // The store was written before any source was contacted.
    EXPECT_EQ(storedIds(), (QStringList{"a1", "b1", "c1"}));
    // The loading notice of "b" is closed although its deletion threw, and "c" is never contacted.
    EXPECT_EQ(sourceCalls(), (QStringList{"loading " + TransferLoading, "delete pop3 a [a1]", "close loading",
                                          "loading " + TransferLoading, "delete pop3 b [b1]", "close loading"}));
    // Rows leave the category only after the sources have all been worked through, so even a1 is
    // still listed and ticked.
    EXPECT_EQ(ids(state.TaggedList), (QStringList{"a1", "b1", "c1"}));
    EXPECT_EQ(screen.fake(ViewKind::Clean).checkedRows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(dialogs.shown.size(), 1); // the confirmation only
    // The commands are released on the way out of an exception too; otherwise the screen would
    // stay held after one failed connection.
    EXPECT_EQ(log.last(), "release commands");
}

TEST_F(DeleteHoldTest, HoldMakesTheStoreAndKeepsOneLinePerMessage)
{
    fiveSpam();
    spamList().tick({0, 2});
    commands.holdSelection(ViewKind::Spam);
    EXPECT_EQ(storedIds(), (QStringList{"m0", "m2"}));
    EXPECT_EQ(dialogs.shown.last(), (Shown{KindInfo, TitleCompleted, PutOnHold}));

    // m0 again (read again after a failed deletion) and m1 twice in one go: the test is against
    // the store as loaded, so m0 is not stored again and both copies of m1 are.
    setCategory(ViewKind::Spam, {message("h", "m0"), message("h", "m1"), message("h", "m1")});
    spamList().tick({0, 1, 2});
    commands.holdSelection(ViewKind::Spam);
    EXPECT_EQ(storedIds(), (QStringList{"m0", "m2", "m1", "m1"}));
    EXPECT_EQ(state.HoldList.size(), 4);
    EXPECT_TRUE(state.SpamList.isEmpty());
    // Being in the store already spares m0 a second line, not its deletion: all three ticked rows
    // are still sent to the source. The store grows from two lines to four, by the two copies of
    // m1.
    EXPECT_EQ(log.filter("delete pop3").last(), "delete pop3 h [m0,m1,m1]");
}

TEST_F(DeleteHoldTest, StoreLineThatIsNoMessageMatchesNoId)
{
    SaveStore(state.HoldListPath, {"not a message line", ""});
    state.SourceList = {pop3Line("h")};
    setCategory(ViewKind::Spam, {message("h", "")});
    screen.fake(ViewKind::Spam).tick({0});
    commands.holdSelection(ViewKind::Spam);
    // Skips the two lines saved at the start, which stay in place, so exactly one line must have
    // been added for the ticked message.
    EXPECT_EQ(storedIds().mid(2), QStringList{""});
}

} // namespace
