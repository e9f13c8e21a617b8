/*
 * Checks the screen of messages on hold, which works on the store file and not on a mail source. A
 * test writes the file, calls hold().enter() to load and show it, ticks rows and deletes through
 * the same deleteSelection as the other categories. Entering must come before ticking, because it
 * fills the list that the ticks refer to. Results are read back from the file as well as from the
 * list, so the two cannot drift apart unnoticed.
 */
#include "IncomingFakes.h"
#include "incoming/IncomingCommands.h"
#include "incoming/IncomingTexts.h"
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace IncomingTexts;
using namespace Box;

class HoldScreenTest : public ::testing::Test, public IncomingFixture
{
protected:
    // Writes one message line for each id, in order. Called with no ids it sets up a store without
    // messages, as opposed to no store file.
    void store(const QStringList& messageIds)
    {
        QStringList lines;
        for (const QString& id : messageIds)
            lines.append(MailUnitToStr(message("h", id)));
        SaveStore(state.HoldListPath, lines);
    }
    FakeList& list() { return screen.fake(ViewKind::Hold); }

    IncomingCommands commands{state, dialogs, access, screen, screen};
};

TEST_F(HoldScreenTest, EmptyOrMissingStoreRefusesAndKeepsTheScreen)
{
    // The first pass has no store file, the second has one without messages; both must be refused
    // alike.
    for (bool file : {false, true}) {
        if (file)
            store({});
        // Mode and page are set to values the hold screen does not use, so a half-done switch
        // would show.
        state.CurrentMode = "msg_spam-list";
        screen.shownPage = 4;
        commands.hold().enter();
        EXPECT_EQ(dialogs.shown.last(), (Shown{KindMistake, TitleRestricted, NoMessagesOnHold}));
        EXPECT_EQ(state.CurrentMode, "msg_spam-list");
        EXPECT_EQ(screen.shownPage, 4);
    }
}

TEST_F(HoldScreenTest, EnteringShowsTheStoreWithNoCurrentRow)
{
    store({"a", "b"});
    // A selection left over from another list must not carry over, so both the state and the list
    // start at row 1.
    state.SelectedIndex = 1;
    list().selected = 1;
    screen.bottomBar = true;
    commands.hold().enter();

    EXPECT_EQ(state.CurrentMode, "msg_arc-list");
    EXPECT_EQ(screen.panels, "panDB");
    EXPECT_EQ(screen.shownPage, 7);
    EXPECT_EQ(screen.modeTitle, "MESSAGES ON HOLD");
    EXPECT_TRUE(screen.topBar);
    EXPECT_FALSE(screen.bottomBar);
    EXPECT_EQ(screen.menus, QStringList{"menuStore"});
    EXPECT_EQ(state.SelectedIndex, -1);
    EXPECT_EQ(list().selected, -1);
    EXPECT_EQ(ids(list().messages), (QStringList{"a", "b"}));

    // Its viewer works on the store: the content page is page 11 and Next stops at its end.
    list().selected = 1;
    commands.viewer(ViewKind::Hold).click();
    commands.viewer(ViewKind::Hold).showContent();
    EXPECT_EQ(screen.shownPage, 11);
    EXPECT_EQ(state.CurrentMode, "msg_arc-item");
    commands.viewer(ViewKind::Hold).next();
    EXPECT_EQ(dialogs.shown.last().text, LastMessage);
}

TEST_F(HoldScreenTest, DeleteRemovesTickedLinesFromTheStoreOnly)
{
    store({"a", "b", "c"});
    commands.hold().enter();
    list().tick({0, 2});
    commands.deleteSelection(ViewKind::Hold);

    EXPECT_EQ(storedIds(), QStringList{"b"});
    EXPECT_EQ(ids(list().messages), QStringList{"b"});
    EXPECT_EQ(dialogs.shown,
              (QList<Shown>{{KindQuestion, TitleConfirm, confirmDelete(2)}, {KindInfo, TitleCompleted, Deleted}}));
    // Held messages are removed from the store alone; no source may be asked to delete anything.
    EXPECT_TRUE(log.filter("delete").filter(QRegularExpression("^delete")).isEmpty());
    EXPECT_EQ(screen.shownPage, 7);
}

TEST_F(HoldScreenTest, DeletingEverythingLeavesAnEmptyStore)
{
    store({"a"});
    commands.hold().enter();
    list().tick({0});
    commands.deleteSelection(ViewKind::Hold);
    // The emptied store stays as a file; it is not removed with its last message.
    EXPECT_TRUE(QFile::exists(state.HoldListPath));
    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_EQ(state.CurrentMode, "msg_arc-list");

    commands.deleteSelection(ViewKind::Hold);
    commands.hold().enter();
    // Skips the question and the completion notice of the first deletion, leaving the two
    // refusals.
    EXPECT_EQ(dialogs.shown.mid(2), (QList<Shown>{{KindMistake, TitleRestricted, NothingToDelete},
                                                  {KindMistake, TitleRestricted, NoMessagesOnHold}}));
}

TEST_F(HoldScreenTest, RefusesWithNothingTickedAndKeepsTheStoreOnCancel)
{
    store({"a", "b"});
    commands.hold().enter();
    // Ticking the content page's box is not a choice of rows, so the first call is still refused.
    screen.fakePage(ViewKind::Hold).checked = true;
    commands.deleteSelection(ViewKind::Hold);
    list().tick({1});
    dialogs.answers = {"cancel"};
    commands.deleteSelection(ViewKind::Hold);
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindMistake, TitleRestricted, NoneSelectedToDelete},
                                           {KindQuestion, TitleConfirm, confirmDelete(1)}}));
    EXPECT_EQ(storedIds(), (QStringList{"a", "b"}));
}

} // namespace
