// The "Secure list" screen in the real main window: entries added, edited and refused through
// the real entry dialog, a selection saved through the real file-save dialog.
#include "records/RecordLine.h"
#include "records/Store.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/EmailDialogs.h"
#include "shell/ModeTable.h"
#include "shell/ShellFixture.h"
#include "support/ModalDialogs.h"
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <functional>

namespace {

// Same layout as a line of the store file, for writing the starting entries and for comparing
// results.
QString entry(const QString& address, const QString& name)
{
    return address + FieldSeparator + name;
}

// Runs each test in a freshly started main window whose Secure list screen is already open on two
// entries, Ann in row 0 and Bob in row 1.
class SecureListWindowTest : public ::testing::Test, public ShellFixture
{
protected:
    void SetUp() override
    {
        // Written before start(), so the entries are in place when the screen opens and reads
        // them.
        SaveStore(path("dbemail.vdb"), {entry("ann@x.org", "Ann"), entry("bob@x.org", "Bob")});
        start();
        // Startup goes on in the event loop, so the menu action waits until it is finished.
        QTRY_VERIFY(main->startedUp());
        act("actMain_EmailList")->trigger();
        list = find<QTreeView>("lvEmail_List");
    }
    // Read from disk each time, to compare what was saved with what the rows show.
    QStringList file() const
    {
        QStringList lines;
        LoadStore(path("dbemail.vdb"), lines);
        return lines;
    }
    QString cell(int row, int column) const { return list->model()->index(row, column).data().toString(); }
    void clickRow(int row, bool twice = false)
    {
        // Column 1 is used because the check box belongs to column 0, where a click might change a
        // tick instead of just choosing the row.
        const QRect rect = list->visualRect(list->model()->index(row, 1));
        // Mouse events go to the viewport, whose coordinates visualRect() uses.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Clears the address first, since keyClicks adds to what is there and an edit opens with the
    // old address in the field. The click on OK comes last because it ends the dialog.
    static void fillAndOk(TformEmailEdit& dialog, const QString& email, const QString& name)
    {
        dialog.emailField()->clear();
        QTest::keyClicks(dialog.emailField(), email);
        dialog.nameField()->setText(name);
        dialog.findChild<QPushButton*>("btControl_OK")->click();
    }

    QTreeView* list = nullptr;
};

TEST_F(SecureListWindowTest, OpensWithTheFileInItsRows)
{
    EXPECT_EQ(main->state().CurrentMode, Mode::EmailList);
    EXPECT_EQ(main->pageWorkArea()->currentIndex(), Page::SecureList);
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, 0), "bob@x.org");
    EXPECT_EQ(cell(1, 1), "Bob");
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "E-mail");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(list->columnWidth(0), 250);
    // No row is highlighted on opening, so edit and delete have nothing to work on until the user
    // chooses one.
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
}

TEST_F(SecureListWindowTest, AddThroughTheDialogPlacedByTheOneRule)
{
    QPoint firstPos;
    // The steps are registered before the action is triggered, because trigger() does not return
    // until the modal dialog has closed.
    whenModal<TformEmailEdit>("TformEmailEdit", [&](TformEmailEdit& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("panTopTitle")->text(), "ADD NEW E-MAIL");
        EXPECT_TRUE(dialog.emailField()->text().isEmpty());
        firstPos = dialog.pos();
        // A pasted line break and separator become blanks: the entry stays one line.
        dialog.nameField()->setText(QString("Carol\nC") + FieldSeparator);
        // The line break and the separator each became a blank. The trailing one is still in the
        // field here and is gone from the stored name, "Carol C", so trimming happens later.
        EXPECT_EQ(dialog.nameField()->text(), "Carol C ");
        dialog.emailField()->setText("  carol@x.org ");
        dialog.findChild<QPushButton*>("btControl_OK")->click();
    });
    act("actEmail_AddNew")->trigger();
    EXPECT_EQ(file().value(2), entry("carol@x.org", "Carol C"));
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(cell(2, 0), "carol@x.org");
    const QRect mainFrame = main->frameGeometry();
    // The first showing is placed by another rule than the later ones, which go to the corner.
    EXPECT_NE(firstPos, mainFrame.topLeft());

    // Later showings go to the main window's top-left corner; the close picture cancels.
    whenModal<TformEmailEdit>("TformEmailEdit", [&](TformEmailEdit& dialog) {
        EXPECT_EQ(dialog.pos(), main->frameGeometry().topLeft());
        QTest::mouseClick(dialog.findChild<QWidget*>("imgCloseForm"), Qt::LeftButton);
    });
    act("actEmail_AddNew")->trigger();
    EXPECT_EQ(file().size(), 3);
    // The dialog object is still a child of the main window after closing, so its result can be
    // read here.
    EXPECT_EQ(main->findChild<TformEmailEdit*>()->resultWord(), "cancel");
}

TEST_F(SecureListWindowTest, EmptyAddressKeepsTheDialogOpen)
{
    // The refusal opens a message box while OK is being handled, so its answer has to be waiting
    // beforehand.
    box().queueAnswers({"ok"});
    whenModal<TformEmailEdit>("TformEmailEdit", [&](TformEmailEdit& dialog) {
        dialog.emailField()->setText("   ");
        dialog.findChild<QPushButton*>("btControl_OK")->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(box().shown().size(), 1);
        EXPECT_EQ(
            box().shown()[0].text,
            "You left the field for the e-mail empty. It should be filled out in order to complete the operation.");
        // The dialog must be closed by some button, or the triggered command would go on waiting.
        dialog.findChild<QPushButton*>("btControl_Cancel")->click();
    });
    act("actEmail_AddNew")->trigger();
    EXPECT_EQ(file().size(), 2);
}

TEST_F(SecureListWindowTest, DoubleClickEditsTheRow)
{
    whenModal<TformEmailEdit>("TformEmailEdit", [](TformEmailEdit& dialog) {
        EXPECT_EQ(dialog.emailField()->text(), "bob@x.org");
        EXPECT_EQ(dialog.nameField()->text(), "Bob");
        fillAndOk(dialog, "robert@x.org", "Robert");
    });
    clickRow(1, true);
    // The edited entry takes the place of the old one and the order of the file is unchanged.
    EXPECT_EQ(file(), (QStringList{entry("ann@x.org", "Ann"), entry("robert@x.org", "Robert")}));
    // The rows were rebuilt after the edit, and the highlight has to be back on the same row.
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 1);
}

TEST_F(SecureListWindowTest, SelectionSavedThroughTheFileDialogUnderTheChosenName)
{
    // The concrete model is needed for checkedRows(), which the general item model does not have.
    auto* model = qobject_cast<CheckListModel*>(list->model());
    ASSERT_TRUE(model);
    act("actEmail_SelectAll")->trigger();
    EXPECT_EQ(model->checkedRows(), (QList<int>{0, 1}));
    act("actEmail_UnselectAll")->trigger();
    // Ticks Bob alone, so the saved file must hold one address although the list has two.
    model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);

    // The capital letters check that the chosen name is used as typed.
    const QString chosen = path("Friends.TXT");
    whenModal<QFileDialog>("contrSave", [&](QFileDialog& dialog) {
        EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(dialog.selectedFiles().value(0), path("emailList.txt"));
        // Typed into the name field, as a user does; the dialog may still be listing the folder.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
        // accept() is protected in QFileDialog but public in QDialog; through the base class the
        // virtual call still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept(); // as its Save button does
    });
    // Answers the message that reports the finished save.
    box().queueAnswers({"ok"});
    act("actEmail_Save")->trigger();

    EXPECT_EQ(readFile("Friends.TXT"), QByteArray("bob@x.org\r\n"));
    ASSERT_EQ(box().shown().size(), 1);
    EXPECT_EQ(box().shown()[0].text, "E-mail list has been saved in the file " + chosen)
        << box().shown()[0].text.toStdString();
}

// The entry dialog driven by keys alone: typing, Tab between the fields, then Enter in a field,
// Enter on a focused button, or Escape.
TEST_F(SecureListWindowTest, KeyboardAloneDrivesTheEntryDialog)
{
    const struct
    {
        const char* name;
        // The last key press, which alone decides how the dialog ends; typing and Tab before it
        // are the same in each case.
        std::function<void(TformEmailEdit&)> finish;
        bool added;
    } cases[] = {
        {"Enter in the name field", [](TformEmailEdit& d) { QTest::keyClick(d.nameField(), Qt::Key_Return); }, true},
        {"Enter on OK",
         [](TformEmailEdit& d) {
             auto* ok = d.findChild<QPushButton*>("btControl_OK");
             // Focus is moved to the button itself, so that Enter acts on it and not on a field.
             ok->setFocus();
             QTest::keyClick(ok, Qt::Key_Return);
         },
         true},
        {"Enter on Cancel",
         [](TformEmailEdit& d) {
             auto* cancel = d.findChild<QPushButton*>("btControl_Cancel");
             cancel->setFocus();
             // Key_Enter is the one on the number pad, Key_Return the main one used in the other
             // cases, so both keys get tried.
             QTest::keyClick(cancel, Qt::Key_Enter);
         },
         false},
        {"Escape", [](TformEmailEdit& d) { QTest::keyClick(d.nameField(), Qt::Key_Escape); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives kim1 to kim4. A repeated address would be refused as a duplicate and keep the
        // dialog open.
        const QString address = QStringLiteral("kim%1@x.org").arg(++n); // each new, never a duplicate
        // Taken anew in each case, because the entries added by earlier cases stay in the file.
        const QStringList before = file();
        bool shown = false;
        whenModal<TformEmailEdit>("TformEmailEdit", [&](TformEmailEdit& dialog) {
            // Proves that the steps ran. Without it, a dialog that failed to open would pass the
            // two cases that expect no change.
            shown = true;
            // Typing can start at once: the address field has the focus without a click or a Tab.
            EXPECT_EQ(dialog.focusWidget(), dialog.emailField());
            QTest::keyClicks(dialog.emailField(), address);
            QTest::keyClick(dialog.emailField(), Qt::Key_Tab);
            EXPECT_EQ(dialog.focusWidget(), dialog.nameField());
            QTest::keyClicks(dialog.nameField(), "Kim");
            c.finish(dialog);
            EXPECT_FALSE(dialog.isVisible());
            if (dialog.isVisible())
                dialog.reject(); // so that a failure does not leave the command waiting
        });
        act("actEmail_AddNew")->trigger();
        ASSERT_TRUE(shown);
        // An added entry goes to the end with the typed name; after a cancel the file is exactly
        // as before.
        EXPECT_EQ(file(), c.added ? before + QStringList{entry(address, "Kim")} : before);
    }
}

} // namespace

// The keys move the highlight as a click does: Delete removes the entry the keyboard reached,
// not one clicked before, nor is the entry on show refused as never chosen.
TEST_F(SecureListWindowTest, TheRowReachedByTheKeysIsTheChosenOne)
{
    const struct
    {
        const char* what;
        int clicked; // -1: no click
        Qt::Key key;
        // What is left after Delete. From Ann, End reaches Bob in the last row, so Ann is kept;
        // with no click, Home reaches Ann, so Bob is kept.
        QStringList kept;
    } cases[] = {
        {"clicked Ann, then End", 0, Qt::Key_End, {entry("ann@x.org", "Ann")}},
        {"no click, Home", -1, Qt::Key_Home, {entry("bob@x.org", "Bob")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before deleted an entry, so both are written again. Going back and opening the
        // screen once more makes it read the new file and drop the old highlight.
        SaveStore(path("dbemail.vdb"), {entry("ann@x.org", "Ann"), entry("bob@x.org", "Bob")});
        act("actEmail_Back")->trigger();
        act("actMain_EmailList")->trigger();
        if (c.clicked >= 0)
            clickRow(c.clicked);
        list->setFocus();
        QTest::keyClick(list, c.key);
        // Agrees to the question that is asked before an entry is deleted.
        box().queueAnswers({"ok"});
        act("actEmail_Delete")->trigger();
        EXPECT_EQ(file(), c.kept);
    }
}
