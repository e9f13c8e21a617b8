// Quillet working while the user does not, in the real main window: the quiet check from the
// tray, waiting for the user's dialog, closing to the tray and quitting, the "Background
// checks" dialog, and a failed source waiting in the tray.
#include "support/DovecotServer.h"
#include "support/MainWindowTest.h"
#include "support/ScopedConfigHome.h"

#include "mailaccess/ConnectionSettings.h"
#include "shell/CheckScheduler.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TformBackground.h"
#include "shell/ui/TrayIcon.h"

#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QSpinBox>
#include <QTcpServer>
#include <optional>

namespace {

// Drives the real main window through its menus, tray commands and dialogs, over mail and settings
// kept in a temporary folder. SetUp puts one tagged message into a Maildir; a test then calls
// start(), which writes the stores before the window is made and reports a tray as available.
// Results are read from the message list, the tray's tooltip, the scheduler and the files on disk.
// The last test builds its window itself, because it has to begin hidden.
class BackgroundWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        config.emplace(folder.filePath(QStringLiteral("config")));
        ASSERT_TRUE(makeMaildir(maildir()));
        tagged = deliverToMaildir(maildir(), rawMessage("t1@x", "Tina <tina@x.org>", "about the tulip", "tagged"),
                                  1765700000, 1);
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        config.reset();
    }
    void start(const QStringList& extraSettings = {}, const QList<RPOP3Host>& sources = {})
    {
        writeStores(userSettings("tulip") + extraSettings, sources);
        startWindow([this](MainOptions& options) {
            options.trayAvailable = [] { return true; };
            options.openHelp = [this](const QString&, const QString& topic) { helpTopics.append(topic); };
        });
        ASSERT_TRUE(main->tray());
    }
    void trayCommand(const char* name)
    {
        auto* item = main->tray()->menu()->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(item) << name;
        item->trigger();
    }
    QStringList storedSettings() const
    {
        QStringList lines;
        LoadStore(folder.filePath(QStringLiteral("generalset.vdb")), lines);
        return lines;
    }

    std::optional<ScopedConfigHome> config; // the start-up entry's folder
    QString tagged;
    QStringList helpTopics;
};

TEST_F(BackgroundWindowTest, CheckNowFromTheTrayIsQuietAndLeavesTheMailUnread)
{
    start();
    trigger("actMain_Check");
    trayCommand("trayMenu_Check");

    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
    // The check must have released the commands by the time the tray command returns.
    EXPECT_FALSE(main->commandsHeld());
    EXPECT_EQ(main->state().CurrentMode, "msg_clean") << "the screen of the user stays";
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
    EXPECT_EQ(main->action("actLetters_Clean")->text(), "Tagged messages : 1");
    EXPECT_TRUE(main->tray()->toolTip().contains("Tagged mail: 1 new"));
    // A Maildir keeps unseen messages in new/, so finding the file there under its delivered name
    // shows that the check did not mark it.
    EXPECT_TRUE(QFile::exists(maildir() + "/new/" + tagged)) << "peeked at, not marked seen";
}

TEST_F(BackgroundWindowTest, ACheckWaitsWhileTheUserHasADialogOrTicksOpen)
{
    start();
    // Starts as true, so the expectation below holds only if the timer's code ran and found the
    // list empty with the check waiting.
    bool ranInside = true;
    // The timer is set before exec(), which blocks; it fires inside the dialog's own event loop,
    // while the dialog is open. Closing the window there lets exec() return.
    QTimer::singleShot(0, main.get(), [this, &ranInside] {
        trayCommand("trayMenu_Check");
        ranInside = rows("lvMsgClean_List") != 0 || !main->scheduler().waiting();
        main->aboutWindow()->close();
    });
    main->aboutWindow()->exec();
    EXPECT_FALSE(ranInside);
    // Once the dialog is gone the waiting check runs by itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return rows("lvMsgClean_List") == 1; }, 3 * CheckScheduler::BusyRetryMs));

    // A ticked message in a category keeps the next check waiting too: it would lose the tick.
    trigger("actMain_Check");
    control<QTreeView>("lvMsgClean_List")
        ->model()
        ->setData(control<QTreeView>("lvMsgClean_List")->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // This second message makes the wait visible: a check that ran would bring the list to two
    // rows, so one row means that it was held back.
    deliverToMaildir(maildir(), rawMessage("t2@x", "Tom <tom@x.org>", "tulip too", "tagged"), 1765700100, 2);
    trayCommand("trayMenu_Check");
    EXPECT_TRUE(main->scheduler().waiting());
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
}

TEST_F(BackgroundWindowTest, ClosingKeepsQuilletInTheTrayAndSaysSoOnce)
{
    start();
    // With a tray, closing only hides the window. The notice flag is stored at once, which is what
    // keeps the second close below silent.
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->quitting());
    EXPECT_EQ(main->tray()->messagesTold(), 1);
    EXPECT_TRUE(main->tray()->lastMessage().contains("Quit"));
    EXPECT_TRUE(storedSettings().contains("TrayNoticeShown=yes"));
    EXPECT_FALSE(GetSetting(storedSettings(), SettingKeys::IniWidth).isEmpty())
        << "closed, the size is saved as always";

    trayCommand("trayMenu_Open");
    EXPECT_TRUE(main->isVisible());
    main->close();
    EXPECT_EQ(main->tray()->messagesTold(), 1) << "told the first time only";

    // The first close has already stored the width, so the file is removed to show that Quit
    // writes it again, even from a window that is already hidden.
    QFile::remove(folder.filePath(QStringLiteral("generalset.vdb")));
    trayCommand("trayMenu_Quit");
    EXPECT_TRUE(main->quitting());
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(GetSetting(storedSettings(), SettingKeys::IniWidth).isEmpty())
        << "Quit saves what the close step saves";
}

TEST_F(BackgroundWindowTest, ExitEndsQuilletEvenWithTheTray)
{
    start();
    // Queued beforehand, because the question is asked while the command is still running.
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actMain_Exit");
    EXPECT_TRUE(main->quitting());
    EXPECT_FALSE(main->isVisible());
    // The notice belongs to hiding in the tray, so a real exit must not show it.
    EXPECT_EQ(main->tray()->messagesTold(), 0);
}

TEST_F(BackgroundWindowTest, BackgroundChecksAreSetInTheirDialog)
{
    start();
    QMenu* control = main->menu("menuCP");
    QAction* item = control->findChild<QAction*>("menuMain_Background");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->text().contains('&')) << "reached by a key of the menu";

    // The script is registered before the item is triggered, since the results are checked as soon
    // as trigger() returns.
    whenShown<TformBackground>([this](TformBackground* dialog) {
        // Help is pressed first, and the steps after it show that the dialog stays open and
        // usable.
        click(dialog, "btBackground_Help");
        auto* every = dialog->findChild<QCheckBox*>("cbBackground_Every");
        auto* minutes = dialog->findChild<QSpinBox*>("edBackground_Minutes");
        EXPECT_FALSE(every->isChecked());
        EXPECT_FALSE(minutes->isEnabled());
        // Space ticks the box as a keyboard user would; the minutes can be edited only once it is
        // ticked.
        QTest::keyClick(every, Qt::Key_Space);
        EXPECT_TRUE(minutes->isEnabled());
        minutes->setFocus();
        // With the old value selected, the typed 5 replaces it instead of being added to its
        // digits.
        minutes->selectAll();
        QTest::keyClicks(minutes, "5");
        QTest::keyClick(dialog->findChild<QCheckBox*>("cbBackground_Login"), Qt::Key_Space);
        click(dialog, "btControl_OK");
    });
    item->trigger();

    EXPECT_EQ(helpTopics, QStringList{"IDH_Background"});
    // OK must reach three places: the stored setting, the running scheduler and the start-up entry
    // on disk.
    EXPECT_EQ(GetSetting(storedSettings(), SettingKeys::CheckEveryMinutes), "5");
    EXPECT_EQ(main->scheduler().intervalMinutes(), 5);
    EXPECT_TRUE(QFile::exists(folder.filePath("config/autostart/org.example.quillet.desktop")));
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
}

TEST_F(BackgroundWindowTest, AFailedSourceWaitsInTheTrayForTheUser)
{
    // The system picks a free port for this server. Its number has to be read before close(),
    // because a server that no longer listens reports port 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close(); // nothing answers there now
    RPOP3Host pop3;
    pop3.Id = QStringLiteral("1234567abc");
    pop3.Name = QStringLiteral("Work mail");
    pop3.Host = QStringLiteral("127.0.0.1");
    pop3.Port = port;
    pop3.Login = QStringLiteral("ann");
    pop3.Password = QStringLiteral("secret");
    pop3.Active = QStringLiteral("yes");
    start({}, {pop3});
    // Hides the window, so the check below runs with the user away.
    main->close();

    trayCommand("trayMenu_Check");
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty()) << "asked nothing while the user was away";
    EXPECT_EQ(rows("lvMsgClean_List"), 1) << "the other sources are read";
    EXPECT_TRUE(main->tray()->toolTip().contains("1 source could not be read"));
    // The pointer is kept to follow one menu item: visible while a failure waits, hidden again
    // after the user has seen it.
    auto* problems = main->tray()->menu()->findChild<QAction*>("trayMenu_Problems");
    EXPECT_TRUE(problems->isVisible());

    // Queued first, because the command opens the window and shows the held-back message before it
    // returns.
    main->shellDialogs().queueAnswers({"ok"});
    trayCommand("trayMenu_Problems");
    EXPECT_TRUE(main->isVisible());
    ASSERT_EQ(main->shellDialogs().shown().size(), 1);
    EXPECT_EQ(main->shellDialogs().shown()[0].kind, "mistake");
    EXPECT_TRUE(main->shellDialogs().shown()[0].text.contains("Work mail: "));
    EXPECT_FALSE(problems->isVisible());
}

// With checks in the background, an IMAP source pushes: a message delivered to it is sorted
// without a click and without waiting for the schedule.
TEST_F(BackgroundWindowTest, AMessageDeliveredToAnImapSourceIsSortedWithoutAClick)
{
    DovecotServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    RPOP3Host imap = server.source(QStringLiteral("7654321imp"));
    imap.Name = QStringLiteral("Work mail");
    imap.Port = server.imapPort();
    // Ten hours between checks: background checking is on, but the schedule cannot come due during
    // the test, so a later message must arrive by the push.
    QStringList settings = {QStringLiteral("CheckEveryMinutes=600")};
    SetSetting(settings, SettingKeys::CaFile, server.caFile());
    // The protocol is kept in the settings under the source's Id, not in the source record, so it
    // must use the same Id that start() stores.
    SetSourceProtocol(settings, imap.Id, SourceProtocol::Imap);
    start(settings, {imap});
    trigger("actMain_Check");
    trayCommand("trayMenu_Check");
    // The base for the loop below: a second row can then only come from a message added to the
    // server.
    ASSERT_EQ(rows("lvMsgClean_List"), 1); // the Maildir's message
    EXPECT_FALSE(main->tray()->toolTip().contains(QLatin1String("could not be read")));
    main->close();

    // The first may land before the watch idles; then the next one is told.
    for (int i = 0; i < 20 && rows("lvMsgClean_List") < 2; ++i) {
        // Each round adds a message with its own id (p0@x, p1@x and so on) and waits up to two
        // seconds, so the loop gives up after about 40 seconds. A round that times out is
        // expected, which is why its result is dropped.
        server.addMessage(
            rawMessage(QStringLiteral("p%1@x").arg(i), "Tina <tina@x.org>", "pushed about the tulip", "tagged"));
        (void)QTest::qWaitFor([this] { return rows("lvMsgClean_List") >= 2; }, 2000);
    }
    // At least two, not exactly two, since several rounds may have delivered before the list grew.
    EXPECT_GE(rows("lvMsgClean_List"), 2) << server.log().toStdString();
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty()) << "asked nothing while the user was away";
    EXPECT_FALSE(main->tray()->toolTip().contains(QLatin1String("Tagged mail: 0 new")))
        << main->tray()->toolTip().toStdString();
    EXPECT_FALSE(main->tray()->toolTip().contains(QLatin1String("could not be read")));
    // S is the Maildir letter for a seen message.
    for (const QString& flags : server.messageFlags())
        EXPECT_FALSE(flags.contains(QLatin1Char('S'))) << "the quiet check marked a message read";
}

TEST_F(BackgroundWindowTest, StartedInTheTrayItLoadsTheStoresAndKeepsTheSchedule)
{
    writeStores(userSettings("tulip") + QStringList{"CheckEveryMinutes=30"});
    MainOptions options;
    // The window is made here without start(), so it has to be pointed at the folder where the
    // stores were just written.
    options.programFolder = folder.path();
    options.trayAvailable = [] { return true; };
    options.startInTray = true;
    main = std::make_unique<TformMain>(options);
    main->startHidden();
    EXPECT_TRUE(main->startedUp());
    EXPECT_FALSE(main->isVisible());
    // Hidden or not, the window must have loaded its stores at start-up; the interval below comes
    // from the same file.
    EXPECT_EQ(GetSetting(main->state().SettingsList, SettingKeys::Password), "tulip");
    EXPECT_EQ(main->scheduler().intervalMinutes(), 30);
    trayCommand("trayMenu_Open");
    EXPECT_TRUE(main->isVisible());
}

} // namespace
