// The two sending commands in the real main window: the notification dialog opened by "Send tag
// by e-mail", filled from the program folder's files; "Prepare message" to the secure list's
// ticked rows; and the messages handed to sendmail.
#include "settings/ContactMessageController.h"
#include "settings/TagNotificationController.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/EmailDialogs.h"
#include "settings/ui/TformMessageEditor.h"
#include "settings/ui/TformNotification.h"
#include "shell/ShellFixture.h"
#include "support/ModalDialogs.h"
#include "support/RecordingSendmail.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Triggers the window's sending actions and checks the boxes shown and the messages that reached a
// recording sendmail. The store files are written first, start() then brings up the window, and
// clearShown() drops the boxes of the start so that later counts cover the command alone. An
// action stays in its modal dialog until that closes, so the code that fills the dialog and the
// answers to the boxes must be queued before trigger(). Once trigger() returns, the send is over
// and its results can be read.
TEST(SendWindow, SendTagByEmailSendsTheTemplateToTheTickedEntries)
{
    ShellFixture shell;
    RecordingSendmail sendmail;
    const QString spool = shell.path(QStringLiteral("spool"));
    shell.writeFile(QStringLiteral("spool"), QByteArray());
    shell.writeFile(QStringLiteral("generalset.vdb"),
                    "Outgoing=msoutlook\r\nPassword=blue heron\r\nMailSpoolPath=" + spool.toUtf8()
                        + "\r\nSendmailPath=" + sendmail.path().toUtf8() + "\r\n");
    // The literal is cut after \x03 because a hex escape swallows every hex digit that follows,
    // and the A of Anna is one. Bob's line has nothing after the separator, so an entry without a
    // name is covered too.
    shell.writeFile(QStringLiteral("dbemail.vdb"), "anna@example.org\x03"
                                                   "Anna\r\nbob@example.org\x03\r\n");
    shell.writeFile(QStringLiteral("notification.txt"), "My tag: <!vrsolo=code>%element%</!vrsolo=code>\n");
    shell.start();
    shell.box().clearShown();

    auto* dialog = shell.main->findChild<TformNotification*>(QStringLiteral("TformNotification"));
    ASSERT_NE(dialog, nullptr);
    QString textShown;
    // The timer fires only once trigger() below has opened the dialog and its event loop runs. Set
    // up after trigger(), it would come too late, since that call does not return while the dialog
    // is open.
    QTimer::singleShot(0, dialog, [&] {
        textShown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtNotification"))->toPlainText();
        dialog->setAllTicked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btControl_OK")), Qt::LeftButton);
    });
    shell.box().queueAnswers({Box::AnswerOk});
    shell.act(QStringLiteral("actSetup_Inform"))->trigger();

    // The stored tag has replaced %element%, and the pair of markers around it is gone from the
    // text the user sees.
    EXPECT_EQ(textShown, QStringLiteral("My tag: blue heron\n"));
    ASSERT_EQ(shell.box().shown().size(), 1);
    EXPECT_EQ(shell.box().shown()[0].text, TagNotificationText::Sent);
    ASSERT_EQ(sendmail.callCount(), 2);
    EXPECT_TRUE(sendmail.message(1).contains("To: anna@example.org"));
    EXPECT_TRUE(sendmail.message(2).contains("My tag: blue heron"));
}

TEST(SendWindow, PrepareMessageWithoutTicksIsRefused)
{
    ShellFixture shell;
    shell.start();
    shell.box().clearShown();
    shell.box().queueAnswers({Box::AnswerOk});
    shell.act(QStringLiteral("actMain_EmailList"))->trigger();
    shell.act(QStringLiteral("actEmail_SendMessage"))->trigger();
    // last() on an empty list is not allowed in Qt, so the test has to stop here if no box was
    // shown.
    ASSERT_FALSE(shell.box().shown().isEmpty());
    EXPECT_EQ(shell.box().shown().last().text, ContactMessageText::NothingTicked);
}

namespace {

// The main window on the secure-list screen with three entries, the outgoing agent and a
// recording sendmail.
class PrepareMessageWindow : public ::testing::Test, public ShellFixture
{
protected:
    void SetUp() override
    {
        writeFile(QStringLiteral("spool"), QByteArray());
        writeFile(QStringLiteral("generalset.vdb"), "Outgoing=msoutlook\r\nMailSpoolPath=" + path("spool").toUtf8()
                                                        + "\r\nSendmailPath=" + sendmail.path().toUtf8() + "\r\n");
        writeFile(QStringLiteral("dbemail.vdb"), "anna@example.org\x03"
                                                 "Anna\r\nbob@example.org\x03"
                                                 "Bob\r\ncarol@example.org\x03 Carol \r\n");
        start();
        // Runs the event loop until the start-up work is done; without the wait, boxes of the
        // start could still arrive after clearShown() and spoil the counts.
        QTRY_VERIFY(main->startedUp());
        act("actMain_EmailList")->trigger();
        model = qobject_cast<CheckListModel*>(find<QTreeView>("lvEmail_List")->model());
        ASSERT_TRUE(model);
        box().clearShown();
    }
    // Sets the tick through the model, with no mouse involved. Rows count from 0 in the order of
    // dbemail.vdb: 0 is Anna, 1 Bob, 2 Carol.
    void tick(int row) { model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole); }

    RecordingSendmail sendmail;
    // Borrowed from the list view and never deleted here; null until SetUp has found it.
    CheckListModel* model = nullptr;
};

TEST_F(PrepareMessageWindow, SendsOneMessageToEachTickedEntryAndKeepsTheTicks)
{
    tick(0);
    tick(2);
    whenModal<TformMessageEditor>("TformMessageEditor", [](TformMessageEditor& editor) {
        // The subject is left empty on purpose: the message then goes out with the subject
        // "message", as checked below.
        EXPECT_TRUE(editor.findChild<QLineEdit*>("txtMessage_Subject")->text().isEmpty());
        editor.findChild<QPlainTextEdit*>("txtMessage_Text")->setPlainText("  See you at noon\n\n");
        editor.findChild<QPushButton*>("btControl_OK")->click();
    });
    box().queueAnswers({Box::AnswerOk});
    act("actEmail_SendMessage")->trigger();

    ASSERT_EQ(box().shown().size(), 1);
    EXPECT_EQ(box().shown()[0].text, ContactMessageText::Sent);
    ASSERT_EQ(sendmail.callCount(), 2);
    const QByteArray first = sendmail.message(1), second = sendmail.message(2);
    EXPECT_TRUE(first.contains("To: Anna <anna@example.org>") || first.contains("To: anna@example.org"))
        << first.toStdString();
    EXPECT_TRUE(second.contains("carol@example.org")) << second.toStdString();
    EXPECT_FALSE(second.contains("bob@example.org"));
    EXPECT_TRUE(first.contains("Subject: message"));
    EXPECT_TRUE(first.contains("See you at noon"));
    EXPECT_EQ(model->checkedRows(), (QList<int>{0, 2}));
}

TEST_F(PrepareMessageWindow, AnAddClearsTheTicksSoNothingIsSent)
{
    tick(1);
    whenModal<TformEmailEdit>("TformEmailEdit", [](TformEmailEdit& dialog) {
        dialog.emailField()->setText("dan@example.org");
        dialog.findChild<QPushButton*>("btControl_OK")->click();
    });
    act("actEmail_AddNew")->trigger();
    // Shows that the new entry really was added, so the refusal that follows comes from lost ticks
    // and not from a dialog that failed.
    ASSERT_EQ(model->rowCount(), 4);

    box().queueAnswers({Box::AnswerOk});
    act("actEmail_SendMessage")->trigger();
    // The boxes were last cleared in SetUp, so a count of one also shows that the add itself
    // raised none.
    ASSERT_EQ(box().shown().size(), 1);
    EXPECT_EQ(box().shown()[0].text, ContactMessageText::NothingTicked);
    EXPECT_EQ(sendmail.callCount(), 0);
}

} // namespace
