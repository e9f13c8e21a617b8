// Sending in the real main window on a fresh account without any local mail store: the tag
// notification reaches a real SMTP server on loopback, and a hanging mail program is stopped by
// the waiting window's Cancel.
#include "mailaccess/SendRoute.h"
#include "records/RPOP3Host.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "settings/TagNotificationController.h"
#include "settings/ui/TagDialogs.h"
#include "settings/ui/TformNotification.h"
#include "shell/ShellFixture.h"
#include "support/SmtpTestServer.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Sends the tag notification from the main window to the two contacts below, once through a
// loopback SMTP server and once through a program that never ends. Each test writes the stores,
// starts the window, arms an OnShow on the waiting window and calls tickAllAndSend, and only then
// triggers the command. That order matters because trigger() returns only after the dialog, the
// send and the closing box are done; everything that acts meanwhile runs from timers in the nested
// event loops.
const QByteArray TwoContacts = "anna@example.org\x03"
                               "Anna\r\nbob@example.org\x03\r\n";

// Runs work once, the first time the watched window is shown, from the event loop that shows it.
class OnShow : public QObject
{
public:
    // The window is watched, not owned. The filter ends with this object, so it must stay alive
    // until the command has returned.
    OnShow(QWidget* window, std::function<void()> work) : m_work(std::move(work)) { window->installEventFilter(this); }
    // The work is put off by a zero timer because the window is still in the middle of being shown
    // here. std::exchange empties m_work, so a second Show starts nothing, and returning false
    // lets the window handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_work) {
            QTimer::singleShot(0, this, std::exchange(m_work, nullptr));
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

// Ticks every row of the notification dialog and sends; the box's answer is queued.
void tickAllAndSend(ShellFixture& shell)
{
    auto* dialog = shell.main->findChild<TformNotification*>(QStringLiteral("TformNotification"));
    ASSERT_NE(dialog, nullptr);
    // The dialog pointer is captured by value because this function has returned long before the
    // timer fires inside the dialog's event loop.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->setAllTicked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btControl_OK")), Qt::LeftButton);
    });
    shell.box().queueAnswers({Box::AnswerOk});
}

} // namespace

TEST(SendingWindow, WithoutLocalMailTheNotificationGoesThroughTheSmtpServer)
{
    // Declared before the shell, so it is destroyed after it and outlives the window that sends to
    // it.
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ShellFixture shell;
    QStringList settings;
    SetSetting(settings, SettingKeys::Password, QStringLiteral("blue heron"));
    SetSendsThroughSmtp(settings, true);
    StoreSmtpServer(settings, {server.host(), server.port(), MailEncryption::StartTls, server.user(), server.password(),
                               QStringLiteral("eva@example.org"), QString()});
    // The server's certificate is accepted through this CA file; with an empty setting the send
    // would end in a TLS failure.
    SetSetting(settings, SettingKeys::CaFile, server.caFile());
    SetSetting(settings, SettingKeys::Outgoing, AgentIdExpress);
    SaveStore(shell.path(QStringLiteral("generalset.vdb")), settings);
    shell.writeFile(QStringLiteral("dbemail.vdb"), TwoContacts);
    shell.start();
    RPOP3Host row;
    // No mail folder or spool is set, so the single source has to come from the SMTP settings.
    ASSERT_EQ(shell.main->state().SourceList.size(), 1) << "the start-up check finds an agent that sends";
    StrToPOP3Host(shell.main->state().SourceList[0], row);
    EXPECT_EQ(row.Id, AgentIdExpress);
    shell.box().clearShown();

    bool waited = false;
    // The flag is declared before the watcher that writes to it by reference, and it stays false
    // if the send never shows the waiting window.
    OnShow whileSending(shell.main->findChild<TformTagServiceWait*>(), [&waited] { waited = true; });
    tickAllAndSend(shell);
    shell.act(QStringLiteral("actSetup_Inform"))->trigger();

    EXPECT_TRUE(waited) << "the send ran behind the waiting window";
    ASSERT_EQ(shell.box().shown().size(), 1);
    EXPECT_EQ(shell.box().shown()[0].text, TagNotificationText::Sent) << server.log().toStdString();
    EXPECT_EQ(server.messages().size(), 2);
    // The window is hidden again by the time the command returns.
    EXPECT_FALSE(shell.main->findChild<TformTagServiceWait*>()->isVisible());
}

TEST(SendingWindow, CancelInTheWaitingWindowStopsAHangingMailProgram)
{
    ShellFixture shell;
    const QString program = shell.path(QStringLiteral("sendmail"));
    // exec puts sleep in the place of the shell, so stopping the started process stops the sleep
    // itself and leaves no child behind.
    shell.writeFile(QStringLiteral("sendmail"), "#!/bin/sh\nexec sleep 3600\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    shell.writeFile(QStringLiteral("spool"), QByteArray());
    shell.writeFile(QStringLiteral("generalset.vdb"), "Outgoing=msoutlook\r\nPassword=blue heron\r\nMailSpoolPath="
                                                          + shell.path(QStringLiteral("spool")).toUtf8()
                                                          + "\r\nSendmailPath=" + program.toUtf8() + "\r\n");
    shell.writeFile(QStringLiteral("dbemail.vdb"), TwoContacts);
    shell.start();
    shell.box().clearShown();

    auto* wait = shell.main->findChild<TformTagServiceWait*>();
    OnShow whileSending(wait, [wait] {
        QTest::mouseClick(wait->findChild<QPushButton*>(QStringLiteral("btTagServiceWait_Cancel")), Qt::LeftButton);
    });
    tickAllAndSend(shell);
    shell.act(QStringLiteral("actSetup_Inform"))->trigger();

    ASSERT_EQ(shell.box().shown().size(), 1);
    // Anna's message was already being handed over when Cancel came, yet it counts as not sent: 0
    // of 2. With nothing sent, the text has no list of addresses reached.
    EXPECT_EQ(shell.box().shown()[0].text, QStringLiteral("Sending was cancelled. 0 of 2 messages were sent.\n"
                                                          "Not sent: anna@example.org, bob@example.org."));
    EXPECT_FALSE(shell.main->findChild<TformTagServiceWait*>()->isVisible());
}
