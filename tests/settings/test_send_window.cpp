// The two sending commands in the real main window: the notification dialog opened by "Send tag
// by e-mail", filled from the program folder's files, and the messages handed to sendmail.
#include "settings/ContactMessageController.h"
#include "settings/TagNotificationController.h"
#include "settings/ui/TformNotification.h"
#include "shell/ShellFixture.h"
#include "support/RecordingSendmail.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TEST(SendWindow, SendTagByEmailSendsTheTemplateToTheTickedEntries)
{
    ShellFixture shell;
    RecordingSendmail sendmail;
    const QString spool = shell.path(QStringLiteral("spool"));
    shell.writeFile(QStringLiteral("spool"), QByteArray());
    shell.writeFile(QStringLiteral("generalset.vdb"),
                    "Outgoing=msoutlook\r\nPassword=blue heron\r\nMailSpoolPath=" + spool.toUtf8()
                        + "\r\nSendmailPath=" + sendmail.path().toUtf8() + "\r\n");
    shell.writeFile(QStringLiteral("dbemail.vdb"), "anna@example.org\x03" "Anna\r\nbob@example.org\x03\r\n");
    shell.writeFile(QStringLiteral("notification.txt"), "My tag: <!vrsolo=code>%element%</!vrsolo=code>\n");
    shell.start();
    shell.box().clearShown();

    auto* dialog = shell.main->findChild<TformNotification*>(QStringLiteral("TformNotification"));
    ASSERT_NE(dialog, nullptr);
    QString textShown;
    QTimer::singleShot(0, dialog, [&] {
        textShown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtNotification"))->toPlainText();
        dialog->setAllTicked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btControl_OK")), Qt::LeftButton);
    });
    shell.box().queueAnswers({Box::AnswerOk});
    shell.act(QStringLiteral("actSetup_Inform"))->trigger();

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
    ASSERT_FALSE(shell.box().shown().isEmpty());
    EXPECT_EQ(shell.box().shown().last().text, ContactMessageText::NothingTicked);
}
