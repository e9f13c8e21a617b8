// The notification of new mail, sent to a stand-in notification service on a private session
// bus (the test runs under dbus-run-session): what it says, and what a click on it opens. Then
// the whole way as the user meets it: Quillet closed to the tray, a tagged message delivered to
// the POP3 server, a check from the schedule, the notification, the click.
#include "shell/DesktopNotifications.h"

#include "support/DovecotServer.h"
#include "support/MainWindowTest.h"

#include "records/RecordLine.h"
#include "shell/CheckScheduler.h"
#include "shell/ui/TrayIcon.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

// The stand-in service, run as its own process on the test's session bus.
class StandInService
{
public:
    bool start()
    {
        m_process.start(QStringLiteral(QUILLET_NOTIFY_SERVICE), {});
        const QByteArray first = nextLine();
        return first == "ready";
    }
    ~StandInService()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    // The next Notify call the service received; empty when none came.
    QJsonObject nextCall() { return QJsonDocument::fromJson(nextLine()).object(); }
    // The user clicks: "default" is the notification itself.
    void invoke(qint64 id, const char* key)
    {
        m_process.write(QStringLiteral("invoke %1 %2\n").arg(id).arg(QLatin1String(key)).toUtf8());
    }
    void close(qint64 id) { m_process.write(QStringLiteral("close %1\n").arg(id).toUtf8()); }

private:
    QByteArray nextLine()
    {
        QSignalSpy output(&m_process, &QProcess::readyReadStandardOutput);
        while (!m_process.canReadLine())
            if (!output.wait(10000))
                return {};
        return m_process.readLine().trimmed();
    }
    QProcess m_process;
};

NewMail news(int tagged, int permitted, QStringList senders)
{
    NewMail n;
    n.tagged = tagged;
    n.permitted = permitted;
    n.senders = senders;
    return n;
}

TEST(DesktopNotifications, OneNotificationWithTheCountsTheSendersAndTheActionThatOpens)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    StandInService service;
    ASSERT_TRUE(service.start());
    DesktopNotifications notifications;
    QSignalSpy shown(&notifications, &DesktopNotifications::shown);
    QSignalSpy opened(&notifications, &DesktopNotifications::opened);

    notifications.announce(news(0, 0, {})); // likely spam only: nothing is sent
    notifications.announce(news(2, 1, {QStringLiteral("Ann Lee"), QStringLiteral("bob@example.org")}));
    const QJsonObject call = service.nextCall();
    EXPECT_EQ(call[QStringLiteral("app")].toString(), QStringLiteral("Quillet"));
    EXPECT_EQ(call[QStringLiteral("icon")].toString(), QStringLiteral("org.example.quillet"));
    EXPECT_EQ(call[QStringLiteral("summary")].toString(), QStringLiteral("3 new messages for you"));
    EXPECT_EQ(call[QStringLiteral("body")].toString(),
              QStringLiteral("Tagged mail: 2 new\nPermitted mail: 1 new\nFrom: Ann Lee, bob@example.org"));
    EXPECT_EQ(call[QStringLiteral("actions")].toArray(),
              (QJsonArray{QStringLiteral("default"), QStringLiteral("Open")}));
    EXPECT_EQ(call[QStringLiteral("replaces")].toInt(), 0);
    EXPECT_EQ(call[QStringLiteral("hints")].toObject()[QStringLiteral("desktop-entry")].toString(),
              QStringLiteral("org.example.quillet"));
    const auto reaches = [](QSignalSpy& spy, int count) {
        return QTest::qWaitFor([&] { return spy.size() >= count; }, 10000);
    };
    ASSERT_TRUE(reaches(shown, 1));
    const qint64 id = call[QStringLiteral("id")].toInteger();
    EXPECT_EQ(shown[0][0].toUInt(), id);

    service.invoke(id, "default");
    ASSERT_TRUE(reaches(opened, 1));
    EXPECT_TRUE(opened[0][0].toBool()) << "new tagged mail: the click opens Tagged mail";

    // The next news replaces the notification while it is up; once closed, a new one stands alone.
    notifications.announce(news(0, 1, {QStringLiteral("Cy")}));
    const QJsonObject second = service.nextCall();
    EXPECT_EQ(second[QStringLiteral("replaces")].toInteger(), id);
    EXPECT_EQ(second[QStringLiteral("body")].toString(), QStringLiteral("Permitted mail: 1 new\nFrom: Cy"));
    ASSERT_TRUE(reaches(shown, 2));
    service.invoke(id, "default");
    ASSERT_TRUE(reaches(opened, 2));
    EXPECT_FALSE(opened[1][0].toBool()) << "only permitted mail: the click opens Permitted mail";

    service.close(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.isShowing(uint(id)); }, 10000));
    notifications.announce(news(1, 0, {}));
    const QJsonObject third = service.nextCall();
    EXPECT_EQ(third[QStringLiteral("replaces")].toInt(), 0);
    ASSERT_TRUE(reaches(shown, 3));
    const qint64 thirdId = third[QStringLiteral("id")].toInteger();

    // Another action than the notification itself, or another program's notification: nothing.
    // The service's signals come in order, so once the last click is seen the others were ignored.
    service.invoke(thirdId, "other");
    service.invoke(thirdId + 1000, "default");
    service.invoke(thirdId, "default");
    ASSERT_TRUE(reaches(opened, 3));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[2][0].toBool());
}

TEST(DesktopNotifications, WithoutAServiceNothingIsShownAndTheProgramGoesOn)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    DesktopNotifications notifications;
    QSignalSpy unavailable(&notifications, &DesktopNotifications::unavailable);
    QSignalSpy shown(&notifications, &DesktopNotifications::shown);
    notifications.announce(news(1, 0, {QStringLiteral("Ann")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !unavailable.isEmpty(); }, 10000));
    EXPECT_TRUE(shown.isEmpty());
}

// Quillet as the user leaves it: the window closed to the tray, checking on its own.
class InTheTray : public MainWindowTest
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        ASSERT_TRUE(makeMaildir(maildir()));
        QStringList settings = userSettings("tulip");
        SetSetting(settings, SettingKeys::CaFile, server.caFile());
        writeStores(settings, {server.source("1234567abc")});
        ASSERT_TRUE(service.start());
        startWindow([](MainOptions& options) { options.trayAvailable = [] { return true; }; });
    }

    DovecotServer server;
    StandInService service;
};

TEST_F(InTheTray, ATaggedMessageIsSortedAndAnnouncedWithoutAClick)
{
    ASSERT_TRUE(main->tray());
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->quitting());

    server.addMessage(rawMessage("t1@x", "Tina <tina@x.org>", "about the tulip", "tagged"));
    server.addMessage(rawMessage("s1@x", "Sam <sam@spam.example>", "Offer one", "buy"));
    main->scheduler().checkNow(); // what the schedule does when the time comes

    EXPECT_TRUE(main->shellDialogs().shown().isEmpty()) << "a check in the background asks nothing";
    EXPECT_EQ(main->state().CurrentMode, "main");
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
    EXPECT_EQ(main->action("actLetters_Clean")->text(), "Tagged messages : 1");
    EXPECT_EQ(main->action("actLetters_Spam")->text(), "Likely spam : 1");
    EXPECT_TRUE(main->tray()->toolTip().contains("Tagged mail: 1 new"));

    const QJsonObject call = service.nextCall();
    EXPECT_EQ(call[QStringLiteral("body")].toString(), QStringLiteral("Tagged mail: 1 new\nFrom: Tina"));

    // The same mail at the next check is no news.
    main->scheduler().checkNow();
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
    service.invoke(call[QStringLiteral("id")].toInteger(), "default");
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isVisible(); }, 10000));
    EXPECT_EQ(main->state().CurrentMode, "msg_clean");
    EXPECT_EQ(main->pageWorkArea()->currentIndex(), 2);
    EXPECT_TRUE(main->tray()->toolTip().contains("Tagged mail: 0 new")) << "the user has seen it";

    server.addMessage(rawMessage("t2@x", "Tom <tom@x.org>", "tulip again", "tagged"));
    main->scheduler().checkNow();
    EXPECT_EQ(service.nextCall()[QStringLiteral("body")].toString(), QStringLiteral("Tagged mail: 1 new\nFrom: Tom"));
}

} // namespace
