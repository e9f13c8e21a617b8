/*
 * Drives the message viewer of one category through the incoming commands, with a fake list and
 * content page in place of widgets. A click makes a row current in state.SelectedIndex, and the
 * other steps work from that index, which can be -1 or point past the end after the list has
 * changed. The content page has one check box that stands for the current row's tick, and the
 * tests fix when it is copied back to the list and when it is not. Each test starts on the list
 * page with three messages and no current row.
 */
#include "IncomingFakes.h"
#include "incoming/IncomingCommands.h"
#include "incoming/IncomingTexts.h"
#include <gtest/gtest.h>

namespace {

using namespace IncomingTexts;
using namespace Box;

class ViewerTest : public ::testing::Test, public IncomingFixture
{
protected:
    void SetUp() override
    {
        // The rows must be there before the category is entered, because focus goes only to a list
        // that has some.
        setCategory(ViewKind::Clean, {message("h", "m0"), message("h", "m1"), message("h", "m2")});
        commands.enterCategory(ViewKind::Clean);
    }
    // A click on a row of the list view.
    void clickRow(int row)
    {
        // The highlight is set first because click() takes no row and goes by what the list has
        // selected.
        list().selected = row;
        viewer().click();
    }
    MessageViewer& viewer() { return commands.viewer(ViewKind::Clean); }
    FakeList& list() { return screen.fake(ViewKind::Clean); }
    FakePage& page() { return screen.fakePage(ViewKind::Clean); }
    // Besides collecting the texts, it fails the test if any dialog so far was not a refusal, so
    // it suits tests that expect nothing else.
    QStringList refusals()
    {
        QStringList texts;
        for (const Shown& s : dialogs.shown) {
            EXPECT_EQ(s.kind, KindMistake);
            EXPECT_EQ(s.title, TitleRestricted);
            texts.append(s.text);
        }
        return texts;
    }

    // The same fake fills two parameters, so effects through either can be read from screen.
    IncomingCommands commands{state, dialogs, access, screen, screen};
};

TEST_F(ViewerTest, EachScreenEntersWithItsOwnValues)
{
    struct
    {
        ViewKind kind;
        QString mode, panels, title;
        int page;
        QStringList menus;
    } cases[] = {
        {ViewKind::Clean, "msg_clean", "panCheckClean", "TAGGED MESSAGES", 2, {"menuNewIn", "menuMsgClean"}},
        {ViewKind::Listed, "msg_listed", "panCheckListed", "PERMITTED MESSAGES", 3, {"menuNewIn", "menuMsgList"}},
        {ViewKind::Spam, "msg_spam-list", "panCheckSpam", "LIKELY SPAM", 4, {"menuNewIn", "menuMsgSpam"}},
    };
    for (const auto& c : cases) {
        // Starts from values that entering must change, so that a leftover from the previous
        // screen cannot pass as a result.
        state.SelectedIndex = 2;
        screen.bottomBar = true;
        commands.enterCategory(c.kind);
        EXPECT_EQ(state.CurrentMode, c.mode);
        EXPECT_EQ(screen.panels, c.panels);
        EXPECT_EQ(screen.modeTitle, c.title);
        EXPECT_EQ(screen.shownPage, c.page);
        EXPECT_EQ(screen.menus, c.menus);
        EXPECT_TRUE(screen.topBar);
        EXPECT_FALSE(screen.bottomBar);
        EXPECT_EQ(state.SelectedIndex, -1);
    }
    // Focus only goes to a list that has rows.
    EXPECT_EQ(list().focused, 2); // SetUp entered once too
    EXPECT_EQ(screen.fake(ViewKind::Spam).focused, 0);
}

TEST_F(ViewerTest, ContentShowsTheClickedMessageWithItsRowTick)
{
    // Another mode is set first to show that opening the content does not depend on the mode it
    // starts from.
    state.CurrentMode = "receive";
    list().tick({1});
    clickRow(1);
    viewer().doubleClick();

    EXPECT_EQ(state.CurrentMode, "msg_clean-item");
    EXPECT_EQ(screen.shownPage, 5);
    EXPECT_FALSE(screen.topBar);
    EXPECT_EQ(page().from, "Sender of m1");
    EXPECT_EQ(page().subject, "Subject m1");
    EXPECT_TRUE(page().checked);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ViewerTest, NothingChosenRefusesUntilARowIsClicked)
{
    clickRow(1);
    viewer().showContent();
    // Entering sets the current row back to -1. A double click then does nothing and stays silent,
    // while the commands that follow explain why they refuse.
    commands.enterCategory(ViewKind::Clean); // the row stays highlighted, but is no longer current
    viewer().doubleClick();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    viewer().showContent();
    viewer().previous();
    viewer().next();
    EXPECT_EQ(refusals(), (QStringList{NotChosen, NoCurrentBack, NoCurrentForward}));
    EXPECT_EQ(screen.shownPage, 2);
}

TEST_F(ViewerTest, RowThatNoLongerExistsCountsAsNoneChosen)
{
    clickRow(2);
    setCategory(ViewKind::Clean, {message("h", "only")}); // as a new check would leave it
    // The box is ticked so that a wrong copy would show: index 2 no longer fits a list of one row,
    // so showList leaves row 0 unticked. The stale index itself is not corrected.
    page().checked = true;
    viewer().showContent();
    viewer().next();
    viewer().previous();
    viewer().showList();
    EXPECT_EQ(refusals(), (QStringList{NotChosen, NoCurrentForward, NoCurrentBack}));
    EXPECT_EQ(list().checks, QList<bool>{false});
    EXPECT_EQ(state.SelectedIndex, 2);
}

TEST_F(ViewerTest, EmptyCategoryDoesNothingButShowTheList)
{
    setCategory(ViewKind::Clean, {});
    // Index 0 looks valid but has no row behind it, and page 0 is none of the viewer's pages, so
    // any switch would be seen. Unlike a stale index in a filled list, an empty category gives no
    // refusal.
    state.SelectedIndex = 0;
    state.CurrentMode = "msg_clean";
    screen.shownPage = 0;
    viewer().showContent();
    viewer().previous();
    viewer().next();
    viewer().selectAll();
    viewer().unselectAll();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(screen.shownPage, 0);
    EXPECT_FALSE(page().checked);
    viewer().showList();
    EXPECT_EQ(screen.shownPage, 2);
    EXPECT_EQ(state.CurrentMode, "msg_clean-list");
}

TEST_F(ViewerTest, MovingOnTheContentPageCarriesTheCheckBoxToTheRowLeft)
{
    clickRow(0);
    viewer().showContent();
    page().checked = true;
    // The box is stored in row 0 before row 1 is loaded into the page; in the other order row 1's
    // empty tick would overwrite it. Going back stores the cleared box in row 1 and shows row 0's
    // tick again.
    viewer().next();
    EXPECT_EQ(list().checks, (QList<bool>{true, false, false}));
    EXPECT_EQ(page().subject, "Subject m1");
    EXPECT_FALSE(page().checked);
    EXPECT_EQ(list().selected, 1);

    viewer().previous();
    EXPECT_EQ(page().subject, "Subject m0");
    EXPECT_TRUE(page().checked);
    EXPECT_EQ(state.CurrentMode, "msg_clean-item");
    EXPECT_EQ(screen.shownPage, 5);
}

TEST_F(ViewerTest, LeavingByAnotherCommandDoesNotCopyTheCheckBox)
{
    clickRow(0);
    viewer().showContent();
    page().checked = true;
    // Entering the category again is not a move within the viewer, so the ticked box is lost,
    // whereas showList would have stored it.
    commands.enterCategory(ViewKind::Clean);
    EXPECT_EQ(list().checkedRows(), QList<int>{});
}

TEST_F(ViewerTest, FirstAndLastRowRefuseAndSelectTheCurrentRowAgain)
{
    clickRow(0);
    viewer().previous();
    EXPECT_EQ(state.SelectedIndex, 0);
    EXPECT_EQ(list().selected, 0);
    clickRow(2);
    // Takes the highlight away while row 2 stays current. The refused move still has to select the
    // row again, which the rise of selections by one confirms.
    list().selected = -1;
    const int selections = list().selections;
    viewer().next();
    EXPECT_EQ(state.SelectedIndex, 2);
    EXPECT_EQ(list().selected, 2);
    EXPECT_EQ(list().selections, selections + 1);
    EXPECT_EQ(refusals(), (QStringList{FirstMessage, LastMessage}));
}

TEST_F(ViewerTest, MovingOnTheListPageOnlyMovesTheCurrentRow)
{
    clickRow(0);
    // On the list page the box does not belong to the row being left, so the move must neither
    // store it nor load the next message.
    page().checked = true;
    viewer().next();
    EXPECT_EQ(state.SelectedIndex, 1);
    EXPECT_EQ(list().selected, 1);
    EXPECT_TRUE(page().subject.isEmpty());
    EXPECT_EQ(list().checkedRows(), QList<int>{});
    EXPECT_EQ(screen.shownPage, 2);
}

TEST_F(ViewerTest, DisplayMessagesCopiesTheCheckBoxToTheCurrentRow)
{
    // Never opened: the row still takes the box as the last Select all left it.
    viewer().selectAll();
    clickRow(2);
    // Row 2 is cleared behind the box, which selectAll left ticked, so showList ticks it again.
    list().checks[2] = false;
    viewer().showList();
    EXPECT_TRUE(list().checks[2]);
    EXPECT_EQ(state.CurrentMode, "msg_clean-list");

    // Row 2 is still current, so the page loads its tick, and clearing the box changes that row
    // alone.
    viewer().showContent();
    page().checked = false;
    viewer().showList();
    EXPECT_EQ(list().checks, (QList<bool>{true, true, false}));
    EXPECT_EQ(screen.shownPage, 2);
    EXPECT_TRUE(screen.topBar);
}

TEST_F(ViewerTest, SelectAllTicksRowsAndTheCheckBox)
{
    clickRow(1);
    viewer().selectAll();
    viewer().showContent();
    EXPECT_TRUE(page().checked);
    // Called on the content page, it has to clear the box too; otherwise the next copy back would
    // tick row 1 again.
    viewer().unselectAll();
    EXPECT_EQ(list().checkedRows(), QList<int>{});
    EXPECT_FALSE(page().checked);
    EXPECT_EQ(state.SelectedIndex, 1);
    EXPECT_EQ(state.CurrentMode, "msg_clean-item");
}

} // namespace
