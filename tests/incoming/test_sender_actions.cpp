/*
 * Runs the commands that offer unlisted senders, remove senders from the secure list and add them
 * to it, with a real file behind them and fakes for dialogs, lists and the pick list. A test
 * writes the file, fills a category, ticks rows and calls a command, then compares the saved file
 * and the dialogs in the order they appeared. File and ticks have to be in place before the call,
 * since the command works from what it finds then. Removing and adding tell addresses apart by
 * case, and the commands differ in how they treat a sender that occurs twice.
 */
#include "IncomingFakes.h"
#include "incoming/SenderActions.h"
#include "records/Settings.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace Box;

const QString NoMessages = "There are no messages to work with.";
const QString Added = "The selected e-mail addresses have been successfully added to the secure list.";
const QString Removed = "The selected e-mails have been deleted from the secure list.";

// Answers the pick list from a script and remembers what it was shown.
class ScriptedPickList : public PickList
{
public:
    // The answer starts from each row's own tick, so an unchanged script accepts what the command
    // proposed, and untick then clears rows by index. An index in untick must be below the number
    // of rows, or ticks[row] reaches outside the list. The call is recorded and counted before
    // cancel is looked at, so a cancelled pick list still counts in shows.
    std::optional<QList<bool>> pick(const QString& t, const QStringList& c, const QList<PickRow>& r) override
    {
        title = t;
        captions = c;
        rows = r;
        ++shows;
        if (cancel)
            return std::nullopt;
        QList<bool> ticks;
        for (const PickRow& row : r)
            ticks.append(row.checked);
        for (int row : untick)
            ticks[row] = false;
        return ticks;
    }

    QString title;
    QStringList captions;
    QList<PickRow> rows;
    int shows = 0;
    bool cancel = false;
    QList<int> untick;
};

// The name is assigned after message has built the unit because message fills in a sender name of
// its own; an empty name replaces that too.
TMailUnit from(const QString& id, const QString& address, const QString& name)
{
    TMailUnit unit = message("h", id, {}, {}, address);
    unit.FromName = name;
    return unit;
}

// Joins the parts directly instead of using the code under test, which suits names that hold no
// line break or separator.
QString entry(const QString& address, const QString& name)
{
    return address + FieldSeparator + name;
}

class SenderActionsTest : public ::testing::Test, public IncomingFixture
{
protected:
    void writeSecureList(const QStringList& lines) { SaveStore(state.SecureListPath, lines); }
    // Reads the file anew on each call rather than looking at state.SecureList, so a comparison
    // with it shows what was really saved.
    QStringList secureFile() const
    {
        QStringList lines;
        LoadStore(state.SecureListPath, lines);
        return lines;
    }
    QStringList texts() const
    {
        QStringList result;
        for (const Shown& s : dialogs.shown)
            result.append(s.text);
        return result;
    }

    // Has to stay above actions: members are built in the order of declaration and destroyed in
    // reverse, so the pick list exists for as long as the object that is handed it.
    ScriptedPickList pickList;
    SenderActions actions{state, dialogs, screen, pickList};
};

TEST_F(SenderActionsTest, EmptyCategoriesAndUntickedRowsAreRefused)
{
    // The file holds an entry so that no refusal below can come from an empty secure list. The
    // first three calls meet empty categories; the last two meet a category with one row that is
    // not ticked, which gives a different text for each command.
    writeSecureList({entry("a@x", "A")});
    actions.unlistedAddresses();
    actions.removeFromSecureList();
    actions.addToSecureList();
    setCategory(ViewKind::Listed, {from("m1", "a@x", "A")});
    setCategory(ViewKind::Spam, {from("m2", "b@x", "B")});
    actions.removeFromSecureList();
    actions.addToSecureList();

    EXPECT_EQ(
        dialogs.shown,
        (QList<Shown>{{KindMistake, TitleRestricted, NoMessages},
                      {KindMistake, TitleRestricted, NoMessages},
                      {KindMistake, TitleRestricted, NoMessages},
                      {KindMistake, TitleRestricted,
                       "You have not selected any messages whose e-mails you want to remove from the secure list."},
                      {KindMistake, TitleRestricted,
                       "You have not selected any messages whose e-mails you want to add to the secure list."}}));
    EXPECT_EQ(pickList.shows, 0);
    EXPECT_EQ(secureFile(), QStringList{entry("a@x", "A")});
}

TEST_F(SenderActionsTest, UnlistedSenderOfTwoTaggedMessagesGetsTwoRowsAndTwoLines)
{
    writeSecureList({entry("friend@x", "Friend")});
    // The friend's message is left out because its address is listed. The other two share a sender
    // and are not merged, so the pick list gets two rows and, with both left ticked, the file gets
    // the same line twice after the existing one.
    setCategory(ViewKind::Clean,
                {from("m1", "new@x", "New One"), from("m2", "friend@x", "Friend"), from("m3", "new@x", "New One")});
    actions.unlistedAddresses();

    EXPECT_EQ(pickList.title, "UNLISTED E-MAILS");
    EXPECT_EQ(pickList.captions, (QStringList{"E-mail", "Name"}));
    ASSERT_EQ(pickList.rows.size(), 2);
    for (const PickRow& row : pickList.rows) {
        EXPECT_EQ(row.caption, "new@x");
        EXPECT_EQ(row.detail, "New One");
        EXPECT_TRUE(row.checked);
    }
    EXPECT_EQ(secureFile(),
              (QStringList{entry("friend@x", "Friend"), entry("new@x", "New One"), entry("new@x", "New One")}));
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindInfo, TitleCompleted, Added}}));
    // The categories are left as they were: the next check sorts again.
    EXPECT_EQ(ids(state.TaggedList), (QStringList{"m1", "m2", "m3"}));
}

TEST_F(SenderActionsTest, UnlistedAddressesWithEveryRowUntickedOrCancelled)
{
    setCategory(ViewKind::Clean, {from("m1", "a@x", "A"), from("m2", "b@x", "")});

    // An empty secure list: every message is offered; nothing ticked leaves no file to save.
    pickList.untick = {0, 1};
    actions.unlistedAddresses();
    EXPECT_EQ(pickList.rows.size(), 2);
    EXPECT_FALSE(QFile::exists(state.SecureListPath));
    EXPECT_EQ(texts(), QStringList{Added});

    // With a list, the file is saved unchanged.
    writeSecureList({entry("c@x", "C")});
    // The script still clears rows 0 and 1. Neither a@x nor b@x is in the new list, so both rows
    // are offered again and both indexes stay valid.
    actions.unlistedAddresses();
    EXPECT_EQ(secureFile(), QStringList{entry("c@x", "C")});

    // Cancelling differs from clearing every row: the command ends without a completion message.
    // The earlier dialogs are dropped first so that an empty list proves it.
    pickList.cancel = true;
    dialogs.shown.clear();
    actions.unlistedAddresses();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(secureFile(), QStringList{entry("c@x", "C")});
}

TEST_F(SenderActionsTest, EveryTaggedSenderAlreadyListed)
{
    // With nobody left to offer, the command reports this as information, not as a mistake, and
    // does not open the pick list.
    writeSecureList({entry("a@x", "A")});
    setCategory(ViewKind::Clean, {from("m1", "a@x", "A")});
    actions.unlistedAddresses();
    EXPECT_EQ(pickList.shows, 0);
    EXPECT_EQ(dialogs.shown,
              (QList<Shown>{{KindInfo, TitleCompleted, "All the e-mail addresses are already listed as secure."}}));
}

TEST_F(SenderActionsTest, RemovingTakesTheLaterOfTwoEqualLinesOnly)
{
    // The search for a line to remove goes by address alone and from the end. Ticking a@x takes
    // the line named "second", although the message carries the name "A"; "first" stays, and so
    // does A@x, which differs in case. The ticked tag@x has no line and removes nothing, but the
    // question still counts it, hence 2 items for one removed line.
    writeSecureList({entry("a@x", "first"), entry("b@x", "B"), entry("a@x", "second"), entry("A@x", "case")});
    setCategory(ViewKind::Listed, {from("m1", "a@x", "A"), from("m2", "tag@x", "Tagged earlier")});
    screen.fake(ViewKind::Listed).tick({0, 1});
    actions.removeFromSecureList();

    EXPECT_EQ(secureFile(), (QStringList{entry("a@x", "first"), entry("b@x", "B"), entry("A@x", "case")}));
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindQuestion, TitleConfirm,
                                            "You have selected 2 items that you want to delete from the secure list. "
                                            "Do you want to proceed?"},
                                           {KindInfo, TitleCompleted, Removed}}));
    // The ticks stay.
    EXPECT_EQ(screen.fake(ViewKind::Listed).checkedRows(), (QList<int>{0, 1}));
}

TEST_F(SenderActionsTest, RemovingTakesTheLastLinesOfEachTickedSenderOnePerTick)
{
    // Equal addresses carry different names here, so the result shows which of their lines went
    // and not just how many.
    const QStringList listed = {entry("a@x", "a1"), entry("b@x", "b1"),   entry("a@x", "a2"), entry("c@x", "C"),
                                entry("a@x", "a3"), entry("A@x", "case"), entry("b@x", "b2")};
    setCategory(ViewKind::Listed, {from("m1", "a@x", "A"), from("m2", "b@x", "B"), from("m3", "a@x", "A"),
                                   from("m4", "b@x", "B"), from("m5", "b@x", "B"), from("m6", "d@x", "D")});
    struct Case
    {
        QList<int> ticked;
        QStringList left;
    };
    // Each tick takes one line of its sender, last line first. Ticking row 0 removes a3; rows 0
    // and 2 are both a@x and remove a3 and a2. Rows 1, 3 and 4 ask for three b@x lines where two
    // exist, so b1 and b2 go and the third tick has no effect. Row 5 has no line and leaves the
    // list whole.
    const Case cases[] = {
        {{0},
         {entry("a@x", "a1"), entry("b@x", "b1"), entry("a@x", "a2"), entry("c@x", "C"), entry("A@x", "case"),
          entry("b@x", "b2")}},
        {{0, 2}, {entry("a@x", "a1"), entry("b@x", "b1"), entry("c@x", "C"), entry("A@x", "case"), entry("b@x", "b2")}},
        // A sender ticked more often than listed loses every line, the rest stay in order.
        {{1, 3, 4},
         listed.mid(0, 1)
             + QStringList{entry("a@x", "a2"), entry("c@x", "C"), entry("a@x", "a3"), entry("A@x", "case")}},
        {{0, 1, 2, 3, 4, 5}, {entry("a@x", "a1"), entry("c@x", "C"), entry("A@x", "case")}},
        {{5}, listed},
    };
    for (const Case& c : cases) {
        // Both the file and the ticks are reset for every case. Without the refill, the a@x ticks
        // of {0, 2} would still count in {1, 3, 4} and remove further lines.
        writeSecureList(listed);
        screen.fake(ViewKind::Listed).fill(state.PermittedList);
        for (int row : c.ticked)
            screen.fake(ViewKind::Listed).setChecked(row, true);
        actions.removeFromSecureList();
        EXPECT_EQ(secureFile(), c.left) << c.ticked.size();
        // The list in memory must follow the file, or later code working from state would see
        // removed senders.
        EXPECT_EQ(state.SecureList, c.left);
    }
}

TEST_F(SenderActionsTest, RemoveWithCancelOrAnEmptySecureList)
{
    setCategory(ViewKind::Listed, {from("m1", "a@x", "A")});
    screen.fake(ViewKind::Listed).tick({0});
    dialogs.answers = {"cancel"};
    actions.removeFromSecureList();
    EXPECT_EQ(dialogs.shown.size(), 1);

    // Row 0 is still ticked from above, so this refusal comes from the empty list and not from a
    // missing selection.
    writeSecureList({});
    actions.removeFromSecureList();
    EXPECT_EQ(dialogs.shown.last(), (Shown{KindMistake, TitleRestricted, "There are no entries in your secure list."}));
    EXPECT_EQ(secureFile(), QStringList{});
}

TEST_F(SenderActionsTest, TwoTickedSpamMessagesFromOneSenderAddOneLine)
{
    writeSecureList({entry("Known@x", "Known")});
    // Rows 0 and 2 share an address, so one line is written, with the name of the first. The
    // address known@x differs from Known@x in case and counts as new. The question speaks of 3
    // items because it counts ticks, while two lines are added.
    setCategory(ViewKind::Spam, {from("m1", "s@x", "Sender"), from("m2", "other@x", "Other"),
                                 from("m3", "s@x", "Sender again"), from("m4", "known@x", "Other case")});
    screen.fake(ViewKind::Spam).tick({0, 2, 3});
    actions.addToSecureList();

    EXPECT_EQ(secureFile(),
              (QStringList{entry("Known@x", "Known"), entry("s@x", "Sender"), entry("known@x", "Other case")}));
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindQuestion, TitleConfirm,
                                            "You have selected 3 items that you want to add to the secure list. "
                                            "Do you want to proceed?"},
                                           {KindInfo, TitleCompleted, Added}}));
    EXPECT_EQ(ids(state.SpamList), (QStringList{"m1", "m2", "m3", "m4"}));
}

TEST_F(SenderActionsTest, AnEmptyFromAddressIsAddedAsSeparatorAndName)
{
    // An empty address is a value like any other here: the first message adds a line that begins
    // with the separator, and the second, with the same empty address, adds nothing.
    setCategory(ViewKind::Spam, {from("m1", "", "Outlook Sender"), from("m2", "", "")});
    screen.fake(ViewKind::Spam).tick({0, 1});
    actions.addToSecureList();
    EXPECT_EQ(secureFile(), QStringList{entry("", "Outlook Sender")});
    EXPECT_EQ(SecureAddress(secureFile().value(0)), QString());
}

TEST_F(SenderActionsTest, AddedLinesStayOneLineWhateverTheSenderName)
{
    // The name holds a line break and the field separator, which would otherwise cut the entry in
    // two or blur where its fields end. The address must still be readable from the single line
    // that results.
    setCategory(ViewKind::Spam, {from("m1", "s@x", QString("Two\nlines") + FieldSeparator + "sep")});
    screen.fake(ViewKind::Spam).tick({0});
    actions.addToSecureList();
    ASSERT_EQ(secureFile().size(), 1);
    EXPECT_EQ(SecureAddress(secureFile()[0]), "s@x");
}

} // namespace
