// Sending never locks: every send runs with the waiting window, stops at its time-out, and its
// Cancel says what was sent and what was not. And mail leaves by an SMTP server, also on a
// computer with no local mail store at all.
#include "SendingFixture.h"

#include "mailaccess/MailAgents.h"
#include "mailaccess/SendRoute.h"
#include "records/Store.h"
#include "settings/ReconcileSources.h"
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>

namespace {

const Shown Restricted(const QString& text)
{
    return {Box::KindMistake, Box::TitleRestricted, text};
}
const Shown Completed(const QString& text)
{
    return {Box::KindInfo, Box::TitleCompleted, text};
}

// A mail program that takes the first `quick` messages and hangs on the next, after leaving
// the file "hanging" beside itself.
const char* HangingSendmail = R"sh(#!/bin/sh
dir=$(dirname "$0")
n=$(cat "$dir/count" 2>/dev/null || echo 0)
n=$((n + 1))
echo "$n" > "$dir/count"
cat > "$dir/message.$n"
if [ "$n" -gt "$(cat "$dir/quick")" ]; then
  touch "$dir/hanging"
  exec sleep 3600
fi
)sh";

class SendingRouteTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        state.SecureList = {secureLine(QStringLiteral("anna@example.org"), QStringLiteral("Anna Berg")),
                            secureLine(QStringLiteral("bob@example.org"), QStringLiteral("Bob")),
                            secureLine(QStringLiteral("carl@example.org"), QString())};
        settingsDialogs.onMessage = [](MessageDraft& draft) {
            draft = {QStringLiteral("News"), QStringLiteral("We moved.")};
            return true;
        };
    }

    // The hanging program as the sendmail of the settings; its calls are counted in hangDir.
    void useHangingSendmail(int quick)
    {
        const QString program = hangDir.filePath(QStringLiteral("sendmail"));
        ASSERT_TRUE(writeFileBytes(program, HangingSendmail));
        ASSERT_TRUE(writeFileBytes(hangDir.filePath(QStringLiteral("quick")), QByteArray::number(quick)));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        SetSetting(state.SettingsList, SettingKeys::SendmailPath, program);
    }

    int calls() const
    {
        QFile count(hangDir.filePath(QStringLiteral("count")));
        return count.open(QIODevice::ReadOnly) ? count.readAll().trimmed().toInt() : 0;
    }

    void sendToAll(int timeoutMs = SendTimeoutMs)
    {
        ContactMessageController controller(state, box, settingsDialogs, screen);
        controller.setSendTimeoutMs(timeoutMs);
        controller.sendMessage({0, 1, 2});
    }

    // Messages go to server, which is where the only settings of a new user lead.
    void useSmtpServer(const SmtpTestServer& server)
    {
        SetSendsThroughSmtp(state.SettingsList, true);
        StoreSmtpServer(state.SettingsList, {server.host(), server.port(), MailEncryption::StartTls, server.user(),
                                             server.password(), QStringLiteral("eva@example.org"), QString()});
        SetSetting(state.SettingsList, SettingKeys::CaFile, server.caFile());
    }

    QTemporaryDir hangDir;
};

} // namespace

// Cancel in the waiting window while the mail program hangs on the second message: the send
// ends, the program is stopped, and the box says which message went and which did not.
TEST_F(SendingRouteTest, CancelWhileTheMailProgramHangsSaysWhatWasSent)
{
    useHangingSendmail(1);
    setAgent(AgentIdOutlook);
    QFileSystemWatcher watcher({hangDir.path()});
    settingsDialogs.onSendWait = [&](const std::function<void()>& cancel) {
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [this, cancel] {
            if (QFile::exists(hangDir.filePath(QStringLiteral("hanging"))))
                cancel(); // the user clicks Cancel
        });
    };
    sendToAll();

    EXPECT_EQ(box.shown, QList<Shown>{Restricted(
                             QStringLiteral("Sending was cancelled. 1 of 3 messages were sent (to anna@example.org).\n"
                                            "Not sent: bob@example.org, carl@example.org."))});
    EXPECT_EQ(calls(), 2) << "nothing is handed over after the Cancel";
    EXPECT_EQ(settingsDialogs.log, (EventLog{"send wait: Sending 3 messages ...", "close send wait"}));
    EXPECT_EQ(screenLog, (QStringList{"hold commands", "release commands"}));
}

// Without a Cancel, a mail program that does not end is stopped at the time-out given, and
// nothing more is handed to it.
TEST_F(SendingRouteTest, AHangingMailProgramIsStoppedAtTheTimeOut)
{
    useHangingSendmail(0);
    setAgent(AgentIdExpress);
    sendToAll(300);
    const QString program = hangDir.filePath(QStringLiteral("sendmail"));
    EXPECT_EQ(box.shown, QList<Shown>{Restricted(
                             QStringLiteral("3 of 3 messages could not be sent.\nThe mail program %1 did not finish "
                                            "within 0.3 seconds and was stopped.\nThe message to anna@example.org, "
                                            "bob@example.org, carl@example.org was not sent.")
                                 .arg(program))});
    EXPECT_EQ(calls(), 1);
}

// A new user with no Maildir and no mail spool chooses Outlook Express as the outgoing agent
// once an SMTP server is set up; the notification reaches the two ticked contacts there.
TEST_F(SendingRouteTest, WithoutAnyLocalMailStoreTheNotificationGoesThroughTheSmtpServer)
{
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QString gone = stores.filePath(QStringLiteral("none"));
    SetSetting(state.SettingsList, SettingKeys::MaildirPath, gone);
    SetSetting(state.SettingsList, SettingKeys::MailSpoolPath, gone);
    EXPECT_EQ(DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)), 0);
    useSmtpServer(server);

    // The start-up check now finds an agent that can send.
    QStringList sources;
    ReconcileSources(sources, DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)));
    RPOP3Host row;
    ASSERT_EQ(sources.size(), 1);
    StrToPOP3Host(sources[0], row);
    EXPECT_EQ(row.Id, AgentIdExpress);
    setAgent(row.Id);

    SetSetting(state.SettingsList, SettingKeys::Password, QStringLiteral("blue heron"));
    SaveStore(state.SecureListPath, state.SecureList);
    settingsDialogs.onNotification = [](NotificationDraft& draft) {
        draft.ticked = {true, false, true};
        return true;
    };
    TagNotificationController(state, box, settingsDialogs, screen).inform();

    EXPECT_EQ(box.shown, QList<Shown>{Completed(TagNotificationText::Sent)}) << server.log().toStdString();
    QStringList delivered;
    for (QByteArray message : server.messages()) {
        message.replace("\r\n", "\n");
        EXPECT_TRUE(message.contains("\nFrom: eva@example.org\n")) << message.constData();
        EXPECT_TRUE(message.contains("\nSubject: Anti-spam tag change notification\n")) << message.constData();
        EXPECT_TRUE(message.contains("blue heron"));
        delivered.append(QString::fromUtf8(message.left(message.indexOf('\n'))));
    }
    delivered.sort();
    EXPECT_EQ(delivered, (QStringList{"Delivered-To: anna@example.org", "Delivered-To: carl@example.org"}));
    EXPECT_EQ(sendmail.callCount(), 0) << "the sendmail program is not used";
}

// What the user reads when the server cannot take the messages; nothing is sent another way.
TEST_F(SendingRouteTest, AServerThatCannotBeUsedIsNamedWithTheReason)
{
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    setAgent(AgentIdExpress);
    const QString at = QStringLiteral("%1:%2").arg(server.host()).arg(server.port());
    const struct
    {
        const char* name;
        std::function<void()> change;
        QString says;
    } cases[] = {
        {"wrong password",
         [&] {
             SmtpServer s = StoredSmtpServer(state.SettingsList);
             s.password = QStringLiteral("wrong");
             StoreSmtpServer(state.SettingsList, s);
         },
         QStringLiteral("The server %1 refused the login \"alice@example.org\": 535").arg(at)},
        {"untrusted certificate", [&] { SetSetting(state.SettingsList, SettingKeys::CaFile, QString()); },
         QStringLiteral("TLS failure: the certificate of the server %1 is not trusted (").arg(at)},
        {"no sender address",
         [&] {
             SmtpServer s = StoredSmtpServer(state.SettingsList);
             s.from.clear();
             StoreSmtpServer(state.SettingsList, s);
         },
         QStringLiteral("No sender address has been entered for the SMTP server.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useSmtpServer(server);
        c.change();
        box.shown.clear();
        box.answers = {Box::AnswerOk, Box::AnswerCancel}; // an offer to trust is declined
        sendToAll(10000);
        ASSERT_GE(box.shown.size(), 1);
        EXPECT_TRUE(box.shown[0].text.startsWith(QStringLiteral("3 of 3 messages could not be sent.\n") + c.says))
            << box.shown[0].text.toStdString();
    }
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(sendmail.callCount(), 0);
}

// A certificate that only this computer does not trust: after the report the user is shown it
// and may trust exactly it for sending; the next send then goes through.
TEST_F(SendingRouteTest, AnUntrustedServerCertificateMayBeTrustedForSending)
{
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    setAgent(AgentIdExpress);
    useSmtpServer(server);
    SetSetting(state.SettingsList, SettingKeys::CaFile, QString());
    SaveStore(state.SettingsPath, state.SettingsList);
    sendToAll(10000);

    ASSERT_EQ(box.shown.size(), 3);
    EXPECT_EQ(box.shown[1].kind, Box::KindQuestion);
    EXPECT_TRUE(box.shown[1].text.contains(QStringLiteral("SHA-256 fingerprint: "))) << box.shown[1].text.toStdString();
    const QString at = QStringLiteral("%1:%2").arg(server.host()).arg(server.port());
    EXPECT_EQ(box.shown[2], Completed(SendTexts::certificateTrusted(at)));
    QStringList saved;
    LoadStore(state.SettingsPath, saved);
    EXPECT_FALSE(SmtpPinnedCertificate(saved).isNull());
    EXPECT_TRUE(server.messages().isEmpty());

    box.shown.clear();
    sendToAll(10000);
    EXPECT_EQ(box.shown, QList<Shown>{Completed(ContactMessageText::Sent)});
    EXPECT_EQ(server.messages().size(), 3);
}
