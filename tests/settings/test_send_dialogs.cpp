/*
 * Runs the message editor and the tag notification dialog through their modal edit() calls, with
 * message boxes replaced by a scripted recorder. The steps of a run are queued before edit() is
 * called and play inside its event loop, because edit() returns when the dialog closes. They type,
 * tick and click in the real widgets. Afterwards the test checks the returned bool, the draft that
 * was passed in and the messages recorded.
 */
#include "SendingFixture.h"

#include "settings/ui/TformMessageEditor.h"
#include "settings/ui/TformNotification.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeView>
#include <QTest>
#include <QTimer>

namespace {

// A wrong name or type is reported with the name, but the null pointer is still returned, so a
// test that uses the widget repeatedly asserts it first.
template <typename T>
T* child(QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

void click(QWidget& dialog, const char* button)
{
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Runs the steps once the modal dialog is up (its exec loop is running).
void whenShown(QDialog& dialog, std::function<void()> steps)
{
    // A zero timer fires when the event loop next runs, which is the one inside edit(). The steps
    // are copied into the timer's function; what they capture by reference must live until edit()
    // returns.
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        EXPECT_TRUE(dialog.isVisible());
        steps();
    });
}

// Addresses, names and ticks are parallel lists, one item per row. Bob has no name, and the text
// ends in a Windows line break.
NotificationDraft threeRows()
{
    NotificationDraft draft;
    draft.subject = TagNotificationText::Subject;
    draft.text = QStringLiteral("My new tag: blue heron\r\n");
    draft.tag = QStringLiteral("blue heron");
    draft.addresses = {QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
                       QStringLiteral("carl@example.org")};
    draft.names = {QStringLiteral("Anna"), QString(), QStringLiteral("Carl")};
    draft.ticked = {false, false, false};
    return draft;
}

} // namespace

TEST(MessageEditor, RefusesABlankTextAndStaysOpenThenSends)
{
    ScriptedDialogs box;
    TformMessageEditor editor(nullptr, box);
    EXPECT_EQ(editor.size(), QSize(449, 377));
    EXPECT_EQ(child<QLabel>(editor, "panTopTitle")->text(), QStringLiteral("MESSAGE EDITOR"));
    EXPECT_EQ(child<QPushButton>(editor, "btControl_OK")->text(), QStringLiteral("Send"));
    EXPECT_EQ(child<QPushButton>(editor, "btControl_Cancel")->text(), QStringLiteral("Cancel"));

    MessageDraft draft;
    whenShown(editor, [&] {
        // Typed and then cancelled, to check in the second run that the reused editor does not
        // keep the old subject.
        QTest::keyClicks(child<QLineEdit>(editor, "txtMessage_Subject"), QStringLiteral("Old"));
        click(editor, "btControl_Cancel");
    });
    EXPECT_FALSE(editor.edit(draft));
    EXPECT_EQ(editor.resultWord(), Box::AnswerCancel);

    whenShown(editor, [&] {
        EXPECT_TRUE(child<QLineEdit>(editor, "txtMessage_Subject")->text().isEmpty()) << "emptied for each run";
        QTest::keyClicks(child<QLineEdit>(editor, "txtMessage_Subject"), QStringLiteral(" Hi "));
        // Blanks and line breaks alone count as an empty text.
        child<QPlainTextEdit>(editor, "txtMessage_Text")->setPlainText(QStringLiteral("  \n  "));
        click(editor, "btControl_OK");
        EXPECT_TRUE(editor.isVisible()) << "a blank text keeps the editor open";
        child<QPlainTextEdit>(editor, "txtMessage_Text")->setPlainText(QStringLiteral("Hello\n"));
        click(editor, "btControl_OK");
    });
    ASSERT_TRUE(editor.edit(draft));
    EXPECT_EQ(editor.resultWord(), Box::AnswerOk);
    // The subject and the text come back as typed; the blanks around "Hi" and the final line break
    // are kept.
    EXPECT_EQ(draft.subject, QStringLiteral(" Hi "));
    EXPECT_EQ(draft.text, QStringLiteral("Hello\n"));
    // The one message is the refusal of the blank text; cancelling and sending showed none.
    EXPECT_EQ(box.shown.size(), 1);
}

TEST(NotificationDialog, ChecksSwitchToTheirPageAndTheTicksComeBack)
{
    ScriptedDialogs box;
    TformNotification dialog(nullptr, box);
    auto* tabs = child<QTabBar>(dialog, "tabWorkZone");
    auto* pages = child<QStackedWidget>(dialog, "pageWorkZone");
    auto* list = child<QTreeView>(dialog, "lvNotification");
    auto* text = child<QPlainTextEdit>(dialog, "txtNotification");
    // Stops before the steps below use these pointers.
    ASSERT_TRUE(tabs && pages && list && text);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Notification text"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("E-mail list"));

    NotificationDraft draft = threeRows();
    whenShown(dialog, [&] {
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("pgNoteText"));
        EXPECT_EQ(child<QLineEdit>(dialog, "txtSubject_Subject")->text(), TagNotificationText::Subject);
        // QPlainTextEdit holds line ends as a single line feed, so the "\r\n" of the draft reads
        // back as "\n".
        EXPECT_EQ(text->toPlainText(), QStringLiteral("My new tag: blue heron\n"));
        EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("E-mail"));
        EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        EXPECT_EQ(list->columnWidth(0), 250);

        // The refusal also turns to the e-mail list on tab 1, where the missing ticks can be set.
        click(dialog, "btControl_OK"); // nothing ticked
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("pgEmailList"));
        EXPECT_TRUE(dialog.isVisible());

        tabs->setCurrentIndex(0);
        EXPECT_EQ(pages->currentIndex(), 0) << "a tab shows the page of its number";
        tabs->setCurrentIndex(1);
        // Blanked while the list page is in front, so that the jump back to the text page can be
        // seen.
        text->setPlainText(QStringLiteral(" \n"));
        click(dialog, "btControl_OK"); // blank text
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(pages->currentIndex(), 0);
        text->setPlainText(QStringLiteral("New tag: blue heron"));

        child<QAction>(dialog, "popSelect_All")->trigger();
        // All three rows were just ticked and row 1 is cleared again, which gives true, false,
        // true in the draft.
        list->model()->setData(list->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        click(dialog, "btControl_OK");
    });
    ASSERT_TRUE(dialog.edit(draft));
    EXPECT_EQ(draft.ticked, (QList<bool>{true, false, true}));
    EXPECT_EQ(draft.text, QStringLiteral("New tag: blue heron"));
    // The messages come in the order of the two refused clicks; the third click on OK adds none.
    EXPECT_EQ(box.shown, (QList<Shown>{{Box::KindMistake, Box::TitleRestricted, TagNotificationText::NothingTicked},
                                       {Box::KindMistake, Box::TitleRestricted, TagNotificationText::EmptyText}}));

    // Each run starts from the draft: the ticks are gone, and the close picture cancels.
    NotificationDraft again = threeRows();
    whenShown(dialog, [&] {
        // The dialog is the same object that had rows ticked a moment ago, so an unticked row
        // shows that the new draft was loaded.
        EXPECT_EQ(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        child<QAction>(dialog, "popSelect_None")->trigger();
        QTest::mouseClick(child<QWidget>(dialog, "imgCloseForm"), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.edit(again));
    EXPECT_EQ(dialog.resultWord(), Box::AnswerCancel);
}
