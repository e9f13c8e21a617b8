/*
 * Drives the secure list controller against a scripted view and scripted dialogs, with a real
 * store file in a temporary folder. A test writes lines to the file and enters the screen, then
 * queues dialog input and calls the commands. Results are read back from three places: the file,
 * the rows and ticks held by the fake view, and the list of messages shown. The highlighted row
 * and the ticked rows are separate things: edit and delete go by the first, saving a selection by
 * the second.
 */
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Store.h"
#include "settings/SecureListController.h"
#include "settings/SecureListTexts.h"
#include "SendingFixture.h"
#include "support/RecordingScreen.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Box;

// Stands in for the list widget and keeps plain data, so a test can set ticks and highlight
// directly and read what the controller did to them.
class FakeSecureList : public SecureListView
{
public:
    void fill(const QStringList& lines) override
    {
        rows = lines;
        // A refill drops ticks and highlight together, so a controller that wants a row kept must
        // select it again after filling.
        checks = QList<bool>(lines.size(), false);
        selected = -1;
    }
    // Row numbers come out in ascending order, which is also the order in which a saved selection
    // is expected.
    QList<int> checkedRows() const override
    {
        QList<int> result;
        for (int i = 0; i < checks.size(); ++i)
            if (checks[i])
                result.append(i);
        return result;
    }
    // QList::fill without a size keeps the length, so there is still one tick for each row.
    void setAllChecked(bool checked) override { checks.fill(checked); }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
    void giveFocus() override { ++focused; }

    QStringList rows;
    QList<bool> checks;
    int selected = -1;
    // A count, not a flag, so a test can tell one focus request from several.
    int focused = 0;
};

// Builds a line in its stored form: address, separator, name.
QString entry(const QString& address, const QString& name)
{
    return address + FieldSeparator + name;
}

class SecureListTest : public ::testing::Test
{
protected:
    SecureListTest() { state.setFolder(dir.path()); }

    // The file has to be written before enter(), which is what reads it into the state and the
    // view.
    void start(const QStringList& lines)
    {
        SaveStore(state.SecureListPath, lines);
        controller.enter();
    }
    // Reads the disk anew, so comparisons show what was stored and not what the controller holds
    // in memory.
    QStringList file() const
    {
        QStringList lines;
        LoadStore(state.SecureListPath, lines);
        return lines;
    }
    void click(int row)
    {
        // The view's highlight is set first, as in a real list, and then the controller is told of
        // the click.
        view.selected = row;
        controller.click();
    }
    // Queues what the user enters; each add or edit that opens the entry dialog uses up one item.
    void type(const QString& email, const QString& name) { settingsDialogs.emailEntries.append({email, name}); }
    void refused(const QString& text)
    {
        // Looks at the first message alone, so tests clear dialogs.shown before they expect
        // another. value(0) gives an empty Shown if there was no message, which fails the
        // comparison without a crash.
        EXPECT_EQ(dialogs.shown.value(0), (Shown{KindMistake, TitleRestricted, text}));
    }

    QTemporaryDir dir;
    RunState state;
    ScriptedDialogs dialogs;
    ScriptedSettingsDialogs settingsDialogs;
    RecordingScreen screen{state};
    FakeSecureList view;
    // Last, because it is built from the members above and must be destroyed before them.
    SecureListController controller{state, dialogs, settingsDialogs, screen, view};
};

TEST_F(SecureListTest, EnteringReadsTheFileIntoRowsWithNoneChosen)
{
    // Leftovers of an earlier visit: entering must replace both the index and the list.
    state.SelectedIndex = 4;
    state.SecureList = {entry("stale@x", "")};
    // Lines with no separator or with two are still shown as rows, equal to the lines in the file.
    start({entry("a@x", "A"), "no separator", entry("b@x", QString("B") + FieldSeparator + "more")});

    EXPECT_EQ(state.CurrentMode, "msg_email-list");
    EXPECT_EQ(screen.shownPage, 8);
    EXPECT_EQ(screen.modeTitle, "SECURE LIST");
    EXPECT_EQ(screen.panels, "panEmail");
    EXPECT_EQ(screen.menus, QStringList{"menuEmails"});
    EXPECT_EQ(state.SelectedIndex, -1);
    EXPECT_EQ(view.rows, file());
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(view.focused, 1);

    // A missing file must give an empty list, not the rows read before.
    QFile::remove(state.SecureListPath);
    controller.enter();
    EXPECT_TRUE(state.SecureList.isEmpty());
    EXPECT_TRUE(view.rows.isEmpty());

    controller.back();
    EXPECT_EQ(state.CurrentMode, "main");
}

TEST_F(SecureListTest, AddStoresTrimmedEntriesAndRefusesExactDuplicates)
{
    start({entry("friend@x", "Friend")});
    // Ticked so that the check further down can tell whether adding clears the ticks.
    view.checks = {true};
    type("  Friend@x ", ""); // other letter case: accepted; the name is the address
    type("new@x", "  New Name  ");
    type(" friend@x ", "Again"); // blanks around a listed address: a duplicate
    for (int i = 0; i < 3; ++i)
        controller.add();

    EXPECT_EQ(settingsDialogs.emailTitles, QStringList(3, "ADD NEW E-MAIL"));
    EXPECT_EQ(settingsDialogs.emailOffered.value(0).email, QString());
    EXPECT_EQ(file(),
              (QStringList{entry("friend@x", "Friend"), entry("Friend@x", "Friend@x"), entry("new@x", "New Name")}));
    EXPECT_EQ(view.rows, file());
    EXPECT_EQ(view.checks, QList<bool>(3, false)); // ticks cleared by the rebuild
    EXPECT_EQ(dialogs.shown,
              (QList<Shown>{{KindMistake, TitleRestricted, "The e-mail you entered already exists in the list."}}));

    dialogs.shown.clear();
    // The queue is used up by now, which the scripted dialog answers as a cancel.
    controller.add(); // Cancel
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(file().size(), 3);
}

TEST_F(SecureListTest, EntriesStayOneLineWithoutSeparators)
{
    start({});
    // Carriage return, line feed and separator each turn into a blank, and the ends are trimmed.
    // That is why two blanks stand before "Bcc" and none at the end.
    type(QString("a@x\r\nBcc: b@y") + FieldSeparator, QString("Name\nTwo") + FieldSeparator + "x");
    // After the same replacement nothing but blanks is left, so the address counts as empty and
    // the entry is refused.
    type(QString("\n") + FieldSeparator + " ", "blank");
    controller.add();
    controller.add();
    EXPECT_EQ(file(), QStringList{entry("a@x  Bcc: b@y", "Name Two x")});
    refused("You left the field for the e-mail empty. It should be filled out in order to complete the operation.");
}

TEST_F(SecureListTest, EditKeepsItsRowAndComparesWithTheOthersOnly)
{
    start({entry("a@x", "A"), entry("b@x", "B")});
    controller.edit();
    refused("You have not chosen an e-mail to edit.");

    dialogs.shown.clear();
    click(1);
    type("b@x", "");  // unchanged address: accepted
    type("a@x", "B"); // the other line's address: refused
    controller.edit();
    controller.edit();
    EXPECT_EQ(settingsDialogs.emailTitles, QStringList(2, "EDIT E-MAIL"));
    EXPECT_EQ(settingsDialogs.emailOffered.value(0).email, "b@x");
    EXPECT_EQ(settingsDialogs.emailOffered.value(0).name, "B");
    // The name was left empty, so the address takes its place, as it does when adding.
    EXPECT_EQ(file(), (QStringList{entry("a@x", "A"), entry("b@x", "b@x")}));
    EXPECT_EQ(view.selected, 1);
    refused("The e-mail you entered already exists in the list.");

    // A chosen row that no longer names a line counts as none chosen.
    dialogs.shown.clear();
    // The view still highlights row 1; the index in the state is what edit() goes by.
    state.SelectedIndex = 7;
    controller.edit();
    refused("You have not chosen an e-mail to edit.");
}

TEST_F(SecureListTest, DeleteTakesTheHighlightedRowNotTheTicked)
{
    start({entry("a@x", "A"), entry("b@x", "B"), entry("c@x", "C")});
    controller.remove();
    refused("You have not chosen an e-mail to delete.");

    dialogs.shown.clear();
    // The ticks are on rows 0 and 1, the highlight on row 2, so a mix-up of the two would delete
    // the wrong lines.
    view.checks = {true, true, false};
    click(2);
    // One answer for two calls: the first is cancelled and keeps all three entries, the second
    // finds no queued answer and goes through.
    dialogs.answers = {AnswerCancel};
    controller.remove();
    EXPECT_EQ(file().size(), 3);
    controller.remove();
    EXPECT_EQ(dialogs.shown, (QList<Shown>(2, {KindQuestion, TitleConfirm,
                                               "Are you sure you want to remove this e-mail from the list?"})));
    EXPECT_EQ(file(), (QStringList{entry("a@x", "A"), entry("b@x", "B")}));
    EXPECT_EQ(state.SelectedIndex, -1);
    EXPECT_EQ(view.selected, -1);
}

TEST_F(SecureListTest, DeletingTheOnlyEntryLeavesAnEmptyFile)
{
    start({entry("a@x", "A")});
    click(0);
    controller.remove();
    QFile f(state.SecureListPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Not even a line break may remain, as it could be read back as an entry.
    EXPECT_EQ(f.size(), 0);
    EXPECT_TRUE(view.rows.isEmpty());
}

TEST_F(SecureListTest, SelectAllAndUnselectAll)
{
    start({entry("a@x", "A"), entry("b@x", "B")});
    controller.selectAll();
    EXPECT_EQ(view.checkedRows(), (QList<int>{0, 1}));
    controller.unselectAll();
    EXPECT_TRUE(view.checkedRows().isEmpty());
}

TEST_F(SecureListTest, SavingThreeTickedAddressesToANameWithoutExtension)
{
    start({entry("a@x", "A"), entry("b@x", "B"), "no address", entry("d@x", "D")});
    controller.saveSelection();
    refused("You have not selected any e-mails from the list to save as a text file on your computer.");

    dialogs.shown.clear();
    view.checks = {true, false, true, true};
    // Mixed case kept as chosen: lower-casing it would write somewhere else.
    settingsDialogs.savePath = dir.filePath("Sub/MyList");
    QDir(dir.path()).mkdir("Sub");
    controller.saveSelection();

    EXPECT_EQ(settingsDialogs.saveDialog,
              (QStringList{QDir::cleanPath(dir.path()), "emailList.txt", "Text file (*.txt);;All files (*.*)"}));
    QFile saved(dir.filePath("Sub/MyList"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Row 2 has no separator and so no address, which gives an empty line between the other two.
    // Row 1 was not ticked and is absent.
    EXPECT_EQ(saved.readAll(), QByteArray("a@x\r\n\r\nd@x\r\n"));
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindInfo, TitleCompleted,
                                            "E-mail list has been saved in the file " + dir.filePath("Sub/MyList")}}));
    // The secure list file is not touched by saving.
    EXPECT_EQ(file().size(), 4);
}

TEST_F(SecureListTest, SaveCancelledWritesAndShowsNothingAndAFailureNamesItsReason)
{
    start({entry("a@x", "A")});
    view.checks = {true};
    // No savePath is set yet, which stands for a cancelled file dialog.
    controller.saveSelection();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    settingsDialogs.savePath = dir.filePath("missing-folder/list.txt");
    try {
        controller.saveSelection();
        // Reached if no error was thrown; the failure has to leave the controller as a
        // QuilletError that names the path.
        ADD_FAILURE() << "a write into a missing folder must fail";
    } catch (const QuilletError& error) {
        EXPECT_TRUE(error.message().contains(settingsDialogs.savePath)) << error.message().toStdString();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

} // namespace
