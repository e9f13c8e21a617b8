// The program as a whole: one copy per user, help, the user manual, the maker's page and the
// About window.
#include "shell/MenuTables.h"
#include "ShellFixture.h"

#include "platform/SingleInstance.h"
#include "shell/ui/QuilletProgram.h"
#include "shell/ui/ShellWindows.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// Drives the whole program from outside. The first tests call runQuillet, which makes its own
// windows and returns when its event loop ends, so a timer started beforehand has to act from
// inside the call. Most later tests start a main window through ShellFixture, trigger menu actions
// found by object name, and compare what the fixture recorded: help topics opened, addresses
// opened and message boxes shown. A message box needs its answer queued before the action that
// raises it.
TEST(Program, SecondCopyEndsWithoutTouchingAnything)
{
    QTemporaryDir runtime;
    ShellFixture f;
    f.writeFile("generalset.vdb", "IniWidth=800\r\n");
    SingleInstance first(runtime.path());
    // The first copy stays in scope to the end of the test, so the runtime folder counts as taken
    // both for runQuillet and for the attempt at the bottom.
    ASSERT_TRUE(first.acquire());

    // Windows of other tests may still exist, so the check is that the count does not change, not
    // that it is zero.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    const int rc = runQuillet(*qApp, f.options(), runtime.path());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files), QStringList{"generalset.vdb"});
    // A run that reached its close would have written IniHeight too, as
    // FirstCopyRunsAndSavesAtClose expects, so unchanged text shows that the refused copy saved
    // nothing.
    EXPECT_EQ(f.readFile("generalset.vdb"), "IniWidth=800\r\n");

    // The refused run must not free the first copy's place on its way out, or a third start would
    // succeed beside it.
    SingleInstance second(runtime.path());
    EXPECT_FALSE(second.acquire());
}

TEST(Program, NextCopyStartsOnceTheFirstHasEnded)
{
    QTemporaryDir runtime;
    {
        // The inner block ends the first copy's life; its destructor is what frees the place, as
        // nothing releases it by a call.
        SingleInstance first(runtime.path());
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance next(runtime.path());
    EXPECT_TRUE(next.acquire());
}

TEST(Program, FirstCopyRunsAndSavesAtClose)
{
    QTemporaryDir runtime;
    ShellFixture f;
    // Close the main window once it is up and running (the splash's paint runs events too).
    QTimer closer;
    // runQuillet hands out no pointer to its window, so each tick searches the top-level widgets
    // by object name and does nothing until the main window is visible.
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TformMain") && w->isVisible()) {
                w->close();
                QCoreApplication::quit(); // in case another test's window is still about
            }
    });
    // Must start before runQuillet, which does not return until the window has been closed.
    closer.start(10);
    EXPECT_EQ(runQuillet(*qApp, f.options(), runtime.path()), 0);
    // Nothing was stored beforehand, so this is the size of a fresh window, 600 by 460, one key to
    // a line with CRLF ends.
    EXPECT_EQ(f.readFile("generalset.vdb"), "IniWidth=600\r\nIniHeight=460\r\n");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "TformSplash");
}

// The splash's pause is waited out with the event loop running: the splash is up and the main
// window not yet open while it lasts.
TEST(Program, SplashPauseLeavesTheEventLoopRunning)
{
    QTemporaryDir runtime;
    ShellFixture f;
    MainOptions options = f.options();
    // An hour cannot run out during the test, so the quit from the timer is what ends the run.
    options.splashPauseMs = 3600 * 1000;
    // Both flags start at the opposite of what is expected, so the test fails if the timer never
    // ticks.
    bool splashUp = false;
    bool mainOpen = true;
    // Repeated: a tick that comes while the window is being made, before the loop runs, cannot end it.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Reset at each tick, then gathered over the widgets, so the values left at the end
        // describe the last tick alone.
        splashUp = false;
        mainOpen = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            splashUp = splashUp || (w->objectName() == QLatin1String("TformSplash") && w->isVisible());
            mainOpen = mainOpen || (w->objectName() == QLatin1String("TformMain") && w->isVisible());
        }
        QCoreApplication::quit();
    });
    look.start(10);
    EXPECT_EQ(runQuillet(*qApp, options, runtime.path()), 0);
    EXPECT_TRUE(splashUp);
    EXPECT_FALSE(mainOpen);
    EXPECT_FALSE(QFile::exists(f.path("generalset.vdb"))) << "the show step never ran";
}

TEST(Program, EveryHelpCommandOpensItsTopic)
{
    const struct
    {
        const char* command;
        const char* topic;
    } cases[] = {
        {"actMain_Tips", "IDH_01_ProgramObjective"},
        {"actMain_Help", "IDH_ContentList"},
        {"menuHelp_Topics", "IDH_ContentList"},
        {"actSetup_Help", "IDH_08_Installation"},
        {"actCheck_Help", "IDH_D1_CheckIncomings"},
        {"actCheckClean_Help", "IDH_E1_TaggedMessages"},
        {"actCheckListed_Help", "IDH_F1_PermitMessages"},
        {"actCheckSpam_Help", "IDH_G1_SpamMessages"},
        {"actDB_Help", "IDH_H1_HoldMessages"},
        {"actEmail_Help", "IDH_B1_SecureList"},
        {"actMailing_Help", "IDH_A1_ConfiguringPOP3servers"},
    };
    ShellFixture f;
    TformMain& main = f.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Emptied for each command, so a size of 1 means that this command opened exactly one
        // topic.
        f.helpOpened.clear();
        main.findChild<QAction*>(c.command)->trigger();
        ASSERT_EQ(f.helpOpened.size(), 1);
        EXPECT_EQ(f.helpOpened[0].second, c.topic);
        // Commands that belong to other screens are triggered from the home screen here; asking
        // for help must not switch the mode.
        EXPECT_EQ(main.state().CurrentMode, "main");
    }
}

// The help page lists every key of the screens with what it does, as the menus show them.
TEST(Program, HelpPageNamesEveryKeyOfTheScreens)
{
    QFile page(QStringLiteral(QUILLET_SOURCE_DIR "/help/quillet-help.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Line breaks and runs of blanks become one space, so an entry wrapped over two lines of the
    // HTML still matches. A key F1 that does "Help" would be looked for as "<b>F1</b>: Help", in
    // either case of letters.
    const QString html = QString::fromUtf8(page.readAll()).simplified();
    for (const KeyRow& row : keyTable())
        EXPECT_TRUE(html.contains(QStringLiteral("<b>%1</b>: %2").arg(row.key, row.does), Qt::CaseInsensitive))
            << qPrintable(row.key) << ": " << qPrintable(row.does);
}

TEST(Program, HelpPagesHaveAnAnchorForEveryTopic)
{
    QFile page(QStringLiteral(QUILLET_SOURCE_DIR "/help/quillet-help.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // These are the distinct topics of EveryHelpCommandOpensItsTopic; a topic added there needs
    // its anchor checked here as well.
    for (const char* topic :
         {"IDH_01_ProgramObjective", "IDH_ContentList", "IDH_08_Installation", "IDH_D1_CheckIncomings",
          "IDH_E1_TaggedMessages", "IDH_F1_PermitMessages", "IDH_G1_SpamMessages", "IDH_H1_HoldMessages",
          "IDH_B1_SecureList", "IDH_A1_ConfiguringPOP3servers"}) {
        // The closing quote is part of the pattern, so a longer anchor name that begins with the
        // topic is not counted. Topics hold letters, digits and underscores, which need no
        // escaping in a regular expression.
        const QRegularExpression anchor(QStringLiteral("name=\"%1\"").arg(QLatin1String(topic)));
        EXPECT_EQ(html.count(anchor), 1) << topic;
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(QUILLET_SOURCE_DIR "/help/usermanual.htm")));
}

TEST(Program, HelpWindowOpensAtTheTopic)
{
    HelpWindow help;
    help.openTopic(QStringLiteral(QUILLET_SOURCE_DIR "/help/quillet-help.htm"), "IDH_G1_SpamMessages");
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.browser()->source().fragment(), "IDH_G1_SpamMessages");
    // The plain text is that of the whole page, so this shows that the page was loaded; the
    // fragment above is what shows the topic.
    EXPECT_TRUE(help.browser()->toPlainText().contains("Likely spam"));
}

TEST(Program, UserManualOpensInTheBrowserOrIsReportedMissing)
{
    ShellFixture f;
    TformMain& main = f.start();
    QAction* manual = main.findChild<QAction*>("menuHelp_Manual");
    // One answer for the one box expected; the second trigger below finds the manual and must
    // raise none.
    f.box().queueAnswers({"ok"});
    manual->trigger();
    EXPECT_TRUE(f.urlsOpened.isEmpty());
    ASSERT_EQ(f.box().shown().size(), 1);
    EXPECT_EQ(f.box().shown()[0].kind, "mistake");
    EXPECT_EQ(f.box().shown()[0].title, "OPERATION RESTRICTED");
    EXPECT_EQ(f.box().shown()[0].text, "User Manual has not been found. Please download it from our website "
                                       "and install on your computer.");

    // Written after the window has started: the manual is looked for at each trigger, not once at
    // the start.
    f.writeFile("usermanual.htm", "<html></html>");
    manual->trigger();
    ASSERT_EQ(f.urlsOpened.size(), 1);
    EXPECT_EQ(f.urlsOpened[0], QUrl::fromLocalFile(f.path("usermanual.htm")));
    EXPECT_EQ(f.box().shown().size(), 1);
}

TEST(Program, HelpAndManualComeFromTheHelpFolderNotTheStores)
{
    QTemporaryDir installed;
    ShellFixture f;
    f.helpFolder = installed.path();
    f.writeFile("usermanual.htm", "<html></html>"); // beside the stores: not the one to open
    TformMain& main = f.start();
    main.findChild<QAction*>("menuHelp_Topics")->trigger();
    ASSERT_EQ(f.helpOpened.size(), 1);
    // The page is never copied into this folder. The fixture records the request, so the path is
    // what is checked.
    EXPECT_EQ(f.helpOpened[0].first, QDir(installed.path()).filePath("quillet-help.htm"));

    QAction* manual = main.findChild<QAction*>("menuHelp_Manual");
    f.box().queueAnswers({"ok"});
    manual->trigger();
    // The manual beside the stores exists by now, so a fallback to that folder would show up here
    // as an opened address.
    EXPECT_TRUE(f.urlsOpened.isEmpty());
    EXPECT_EQ(f.box().shown().size(), 1);

    // The folder is new, so no file is in the way of the copy; should the copy fail, the next
    // checks fail with it.
    QFile::copy(QStringLiteral(QUILLET_SOURCE_DIR "/help/usermanual.htm"),
                QDir(installed.path()).filePath("usermanual.htm"));
    manual->trigger();
    ASSERT_EQ(f.urlsOpened.size(), 1);
    EXPECT_EQ(f.urlsOpened[0], QUrl::fromLocalFile(QDir(installed.path()).filePath("usermanual.htm")));
}

TEST(Program, MakersPageFromTheHelpMenu)
{
    ShellFixture f;
    TformMain& main = f.start();
    QMenu* help = main.menu("menuHelp");
    QStringList captions;
    // text() returns a copy, so the action keeps its mnemonic. A separator has no text and gives
    // the empty entry before "About...".
    for (QAction* a : help->actions())
        captions += a->text().remove(QLatin1Char('&')); // the mnemonic mark aside
    EXPECT_EQ(captions, (QStringList{"User manual", "Help topics", "Tarvane on the Web", "", "About..."}));
    help->findChild<QAction*>("menuHelp_Web")->trigger();
    EXPECT_EQ(f.urlsOpened, QList<QUrl>{QUrl("https://maker.example/")});
}

TEST(Program, AboutWindowClosesByOkAndByItsClosePicture)
{
    ShellFixture f;
    TformMain& main = f.start();
    TformAbout* about = main.aboutWindow();
    EXPECT_EQ(about->size(), QSize(325, 276));
    // Queued before the trigger, because the trigger does not come back until the window is
    // closed; the click runs in the window's own event loop.
    QTimer::singleShot(0, about, [about] { about->findChild<QPushButton*>("btControl_OK")->click(); });
    main.findChild<QAction*>("menuHelp_About")->trigger();
    EXPECT_FALSE(about->isVisible());

    // The same window object is opened a second time. The picture is looked up as a plain QWidget,
    // which has no click(), so a real mouse press and release is sent.
    QTimer::singleShot(0, about, [about] {
        QWidget* close = about->findChild<QWidget*>("imgCloseForm");
        QTest::mouseClick(close, Qt::LeftButton);
    });
    main.findChild<QAction*>("menuHelp_About")->trigger();
    EXPECT_FALSE(about->isVisible());
}
