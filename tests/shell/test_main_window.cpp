// The main window on the offscreen platform: start-up, the screen modes, the window sizes,
// closing and the shell's own commands, driven through the real actions and widgets.
#include "ShellFixture.h"

#include "mailaccess/ui/TProgressForm.h"
#include "records/QuilletError.h"
#include "screens/Screen.h"
#include "shell/Commands.h"
#include "shell/MenuTables.h"
#include "shell/ModeTable.h"
#include "shell/ui/LinkPanel.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TfrmMsgBox.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTreeView>

#include <cmath>

namespace {

// The result follows the order of ModeMenus, so an expected list has to be written in that order.
// The View and Help menus are not part of that list and are checked separately.
QStringList visibleModeMenus(TformMain& main)
{
    QStringList out;
    for (const QString& name : ModeMenus)
        if (main.menu(name)->menuAction()->isVisible())
            out += name;
    return out;
}

// isVisible() is false for a child of a hidden parent, so the list is empty while the side bar is
// hidden. The names are sorted because the order of findChildren depends on how the widgets were
// built, which is of no interest to the tests.
QStringList visiblePanels(TformMain& main)
{
    QStringList out;
    for (TLinkPanel* p : main.sideBar()->findChildren<TLinkPanel*>())
        if (p->isVisible())
            out += p->objectName();
    out.sort();
    return out;
}

// Takes a copy and returns it sorted, so that an expected list can be written in the order of the
// screen and still match visiblePanels.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST(MainWindow, FirstStartInEmptyFolder)
{
    ShellFixture f;
    // The screen size is set before the start, because the first position of the window is worked
    // out from it: (1024 - 600) / 2 = 212 across and (768 - 460) / 2 = 154 down.
    f.screen = QSize(1024, 768);
    TformMain& main = f.start();
    const RunState& s = main.state();

    EXPECT_EQ(s.CurrentMode, "main");
    EXPECT_EQ(s.SourceIndex, -1);
    EXPECT_TRUE(s.SettingsList.isEmpty());
    EXPECT_TRUE(s.SourceList.isEmpty());
    EXPECT_EQ(QDir::cleanPath(s.AppFolder), QDir::cleanPath(f.folder.path()));
    // The paths are set even though neither file exists yet; the last check of this test makes
    // sure that they were not created.
    EXPECT_EQ(s.SettingsPath, f.path("generalset.vdb"));
    EXPECT_EQ(s.HoldListPath, f.path("msgstore.vdb"));
    // Sizes are outer sizes, the frame included (the offscreen platform draws one too).
    EXPECT_EQ(main.frameGeometry().size(), QSize(600, 460)); // stored default height 400 meets the minimum
    EXPECT_EQ(main.pos(), QPoint((1024 - 600) / 2, (768 - 460) / 2));
    EXPECT_EQ(main.pageWorkArea()->currentIndex(), Page::Home);
    EXPECT_EQ(visibleModeMenus(main), QStringList{"menuCP"});
    EXPECT_TRUE(main.menu("menuView")->menuAction()->isVisible());
    EXPECT_TRUE(main.menu("menuHelp")->menuAction()->isVisible());
    EXPECT_FALSE(f.find<QWidget>("panWorkArea_Top")->isVisible());
    EXPECT_FALSE(f.find<QWidget>("panWorkArea_Bottom")->isVisible());
    EXPECT_EQ(visiblePanels(main), sorted({"panMainMenu_Main", "panMainMenu_Settings"}));
    // Missing files are the normal case on a first start, so they must not raise a message.
    EXPECT_TRUE(f.box().shown().isEmpty());
    EXPECT_NE(main.progressForm(), nullptr);
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files), QStringList()); // nothing written
}

TEST(MainWindow, LoadsSettingsSourcesAndTagsButNotSecureListOrHold)
{
    ShellFixture f;
    f.writeFile("generalset.vdb", "Password=blue\r\nIniWidth=800\r\nIniHeight=600\r\n");
    f.writeFile("pop3.vdb", "line one\r\nline two\r\n");
    f.writeFile("dbpsw.vdb", "old\r\n");
    // The literal is split after \x03 because a hex escape takes in as many hex digits as follow:
    // "\x03A" would be read as one character, and the A would be lost.
    f.writeFile("dbemail.vdb", "a@b\x03"
                               "A\r\n");
    f.writeFile("msgstore.vdb", "held\r\n");
    TformMain& main = f.start();
    const RunState& s = main.state();
    EXPECT_EQ(s.SettingsList, (QStringList{"Password=blue", "IniWidth=800", "IniHeight=600"}));
    EXPECT_EQ(s.SourceList, (QStringList{"line one", "line two"}));
    EXPECT_EQ(s.TagHistoryList, QStringList{"old"});
    // Both files have a line in them, so an empty list here means that the file was not loaded at
    // start-up, not that there was nothing to load.
    EXPECT_TRUE(s.SecureList.isEmpty());
    EXPECT_TRUE(s.HoldList.isEmpty());
    EXPECT_EQ(main.frameGeometry().size(), QSize(800, 600));
}

TEST(MainWindow, StartUpCheckAddsInstalledAgentsWithoutWriting)
{
    ShellFixture f;
    // The three folders cur, new and tmp make up a Maildir, so the path written into the settings
    // below leads to something the start-up check can find.
    for (const char* sub : {"md/cur", "md/new", "md/tmp"})
        QDir().mkpath(f.path(sub));
    const QByteArray settings = "MaildirPath=" + QFile::encodeName(f.path("md")) + "\r\n";
    f.writeFile("generalset.vdb", settings);
    // The bytes are kept in a variable so that the file can be compared with them after the start.
    // The literals are split wherever a digit follows \x03, as the digit would otherwise become
    // part of the escape.
    const QByteArray sources = "srv1\x03"
                               "Work\x03"
                               "pop.example\x03"
                               "110\x03"
                               "me\x03\x03"
                               "yes\x03\r\n"
                               "undefined\x03"
                               "Unknown mail agent\x03\x03"
                               "110\x03\x03\x03"
                               "0\x03\r\n";
    f.writeFile("pop3.vdb", sources);
    TformMain& main = f.start();
    const QStringList& list = main.state().SourceList;
    // Two lines go in and two come out, so the size alone proves little. The "undefined" line is
    // gone and a new one stands at the front, which the two prefixes below make certain. The size
    // is asserted because both entries are read.
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].startsWith(QStringLiteral("msexpress\x03"))) << qPrintable(list[0]);
    EXPECT_TRUE(list[1].startsWith(QStringLiteral("srv1\x03")));
    // The changed list lives in memory: the file must still hold the old bytes, with the
    // "undefined" line among them.
    EXPECT_EQ(f.readFile("pop3.vdb"), sources);
    EXPECT_EQ(f.readFile("generalset.vdb"), settings);
}

TEST(MainWindow, ColumnCaptionsOfTheListViews)
{
    ShellFixture f;
    TformMain& main = f.start();
    // The four message lists share one layout, so a single loop covers them; the address list has
    // other columns and follows on its own.
    for (const char* name : {"lvMsgClean_List", "lvMsgListed_List", "lvMsgSpam_List", "lvMsgArc_List"}) {
        auto* view = f.find<QTreeView>(name);
        QStringList captions;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            captions += view->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(captions, (QStringList{"From", "Subject", "Date"})) << name;
        EXPECT_EQ(view->header()->sectionSize(0), 200) << name;
        EXPECT_EQ(view->header()->sectionSize(2), 80) << name;
    }
    auto* emails = f.find<QTreeView>("lvEmail_List");
    EXPECT_EQ(emails->model()->headerData(0, Qt::Horizontal).toString(), "E-mail");
    EXPECT_EQ(emails->model()->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(emails->header()->sectionSize(0), 250);
    Q_UNUSED(main);
}

TEST(MainWindow, PagesCarryTheirNames)
{
    ShellFixture f;
    TformMain& main = f.start();
    ASSERT_EQ(main.pageWorkArea()->count(), Page::Count);
    // Page numbers start at 0 but the names count from 1, padded to two digits: page 0 is
    // pgWorkArea01 and page 9 is pgWorkArea10.
    for (int i = 0; i < Page::Count; ++i)
        EXPECT_EQ(main.page(i)->objectName(), QStringLiteral("pgWorkArea%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    // Code elsewhere can reach these controls by name alone, so the test needs no more than a name
    // that is found below the main window.
    for (const char* name :
         {"txtMsgClean_From", "txtMsgClean_Subject", "rtfMsgClean_Text", "cbMsgClean_Del", "txtMsgList_From",
          "rtfMsgList_Text", "cbMsgList_Del", "txtMsgSpam_Subject", "rtfMsgSpam_Text", "cbMsgSpam_Del",
          "txtMsgArc_From", "rtfMsgArc_Text", "cbMsgArc_Del", "lvPOP3_List", "lbPOP3_Out", "lbPOP3_List"})
        EXPECT_NE(main.findChild<QWidget*>(name), nullptr) << name;
    // Beyond being found on the right page, the check box must be a direct child of it, not of
    // some inner container.
    EXPECT_EQ(main.page(Page::TaggedMessage)->findChild<QWidget*>("cbMsgClean_Del")->parentWidget(),
              main.page(Page::TaggedMessage));
}

// One row per mode: the page, title, bars, menus and panels it shows.
struct ModeCase
{
    const char* mode;
    int page;
    const char* title;
    bool top, bottom;
    // Written in the order of ModeMenus, since the result of visibleModeMenus is compared without
    // sorting.
    QStringList menus;
    // May be in any order; the test sorts it before comparing.
    QStringList panels;
};

TEST(MainWindow, ModeTableSetsTheWholeScreen)
{
    // These two panels appear on the three screens for incoming mail, and each of those adds one
    // panel of its own.
    const QStringList incoming = {"panIncoming", "panCounters"};
    const ModeCase cases[] = {
        {"mail_servers", Page::MailSources, "MAIL AGENTS AND POP3 SERVERS", true, true, {"menuPOP3"}, {"panMailing"}},
        {"msg_clean",
         Page::TaggedList,
         "TAGGED MESSAGES",
         true,
         false,
         {"menuNewIn", "menuMsgClean"},
         incoming + QStringList{"panTagged"}},
        {"msg_listed",
         Page::PermittedList,
         "PERMITTED MESSAGES",
         true,
         false,
         {"menuNewIn", "menuMsgList"},
         incoming + QStringList{"panPermitted"}},
        {"msg_spam-list",
         Page::SpamList,
         "LIKELY SPAM",
         true,
         false,
         {"menuNewIn", "menuMsgSpam"},
         incoming + QStringList{"panSpam"}},
        {"msg_arc-list", Page::HoldList, "MESSAGES ON HOLD", true, false, {"menuStore"}, {"panHold"}},
        {"msg_email-list", Page::SecureList, "SECURE LIST", true, false, {"menuEmails"}, {"panSecure"}},
    };
    ShellFixture f;
    TformMain& main = f.start();
    // Each round ends in "main", so each mode is entered from the same state and leftovers of the
    // previous one cannot hide a missing change.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        main.setMode(c.mode);
        EXPECT_EQ(main.state().CurrentMode, c.mode);
        EXPECT_EQ(main.pageWorkArea()->currentIndex(), c.page);
        EXPECT_EQ(f.find<QLabel>("lblMode")->text(), c.title);
        EXPECT_EQ(f.find<QWidget>("panWorkArea_Top")->isVisible(), c.top);
        EXPECT_EQ(f.find<QWidget>("panWorkArea_Bottom")->isVisible(), c.bottom);
        EXPECT_EQ(visibleModeMenus(main), c.menus);
        EXPECT_EQ(visiblePanels(main), sorted(c.panels));

        // Back to "main": home screen, bars hidden, only "Control"; the title stays as it was.
        main.setMode("main");
        EXPECT_EQ(main.pageWorkArea()->currentIndex(), Page::Home);
        EXPECT_EQ(f.find<QLabel>("lblMode")->text(), c.title);
        EXPECT_FALSE(f.find<QWidget>("panWorkArea_Top")->isVisible());
        EXPECT_FALSE(f.find<QWidget>("panWorkArea_Bottom")->isVisible());
        EXPECT_EQ(visibleModeMenus(main), QStringList{"menuCP"});
        EXPECT_EQ(visiblePanels(main), sorted({"panMainMenu_Main", "panMainMenu_Settings"}));
    }
}

TEST(MainWindow, SubModesChangeOnlyPageAndTopBar)
{
    const struct
    {
        // The mode that opens the screen in full. For spam and hold it is the same as the list
        // mode; tagged and permitted mail have a separate name for going back to the list.
        const char* entry;
        const char* list;
        const char* item;
        int listPage, itemPage;
    } cases[] = {
        {"msg_clean", "msg_clean-list", "msg_clean-item", Page::TaggedList, Page::TaggedMessage},
        {"msg_listed", "msg_listed-list", "msg_listed-item", Page::PermittedList, Page::PermittedMessage},
        {"msg_spam-list", "msg_spam-list", "msg_spam-item", Page::SpamList, Page::SpamMessage},
        {"msg_arc-list", "msg_arc-list", "msg_arc-item", Page::HoldList, Page::HoldMessage},
    };
    ShellFixture f;
    TformMain& main = f.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        main.setMode(c.entry);
        // Panels, menus and title are noted after entering the screen. Going to a message and back
        // to the list must leave the three as they are here.
        const QStringList panels = visiblePanels(main);
        const QStringList menus = visibleModeMenus(main);
        const QString title = f.find<QLabel>("lblMode")->text();
        main.setMode(c.item);
        EXPECT_EQ(main.pageWorkArea()->currentIndex(), c.itemPage);
        // The message page has no top bar. It must come back with the list, so both directions are
        // checked.
        EXPECT_FALSE(f.find<QWidget>("panWorkArea_Top")->isVisible());
        main.setMode(c.list);
        EXPECT_EQ(main.pageWorkArea()->currentIndex(), c.listPage);
        EXPECT_TRUE(f.find<QWidget>("panWorkArea_Top")->isVisible());
        EXPECT_EQ(visiblePanels(main), panels);
        EXPECT_EQ(visibleModeMenus(main), menus);
        EXPECT_EQ(f.find<QLabel>("lblMode")->text(), title);
    }
    // "receive" only names the mode.
    main.setMode("msg_clean-item");
    // The tagged message was opened just before, so its page must still be on show when the mode
    // has a new name.
    main.setMode("receive");
    EXPECT_EQ(main.state().CurrentMode, "receive");
    EXPECT_EQ(main.pageWorkArea()->currentIndex(), Page::TaggedMessage);
}

TEST(MainWindow, SettingsScreenCommandsOpenTheirScreens)
{
    ShellFixture f;
    TformMain& main = f.start();
    // The commands are triggered through their actions, so their real handlers run, and each
    // screen is left by its own way back to "main".
    f.act("actMain_Mailing")->trigger();
    EXPECT_EQ(main.state().CurrentMode, "mail_servers");
    f.act("actMailing_Cancel")->trigger();
    EXPECT_EQ(main.state().CurrentMode, "main");
    f.act("actMain_EmailList")->trigger();
    EXPECT_EQ(main.state().CurrentMode, "msg_email-list");
    f.act("actEmail_Back")->trigger();
    EXPECT_EQ(main.state().CurrentMode, "main");
}

TEST(MainWindow, BottomBarButtonsActOnlyOnTheMailAgentsScreen)
{
    ShellFixture f;
    TformMain& main = f.start();
    int completed = 0, cancelled = 0;
    // The counters are connected beside the real handlers, which still run; that is why the mode
    // can change after a click.
    QObject::connect(f.act("actMailing_Complete"), &QAction::triggered, [&] { ++completed; });
    QObject::connect(f.act("actMailing_Cancel"), &QAction::triggered, [&] { ++cancelled; });
    auto* bar = f.find<QWidget>("panWorkArea_Bottom");
    auto* complete = bar->findChild<QPushButton*>("btControl_OK");
    auto* cancel = bar->findChild<QPushButton*>("btControl_Cancel");
    ASSERT_TRUE(complete && cancel);
    EXPECT_EQ(complete->text(), "Complete");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(complete->size(), QSize(103, 25));

    main.setMode("msg_clean");
    // On this screen the bar is hidden, but click() works on a hidden button too. The buttons
    // therefore have to look at the current mode themselves.
    complete->click();
    cancel->click();
    EXPECT_EQ(completed + cancelled, 0);
    EXPECT_EQ(main.state().CurrentMode, "msg_clean");

    main.setMode("mail_servers");
    complete->click();
    EXPECT_EQ(completed, 1);
    // The mode is set again because Complete may have left the screen, and Cancel acts on that
    // screen alone.
    main.setMode("mail_servers");
    cancel->click();
    EXPECT_EQ(cancelled, 1);
}

TEST(MainWindow, WindowSizeItemsOnAnInjectedScreen)
{
    const struct
    {
        QSize screen;
        const char* item;
        // The outer rectangle, frame included, centred on the screen. For 980 x 700 on 1280 x 1024
        // that is x = (1280 - 980) / 2 = 150 and y = (1024 - 700) / 2 = 162.
        QRect expected;
    } cases[] = {
        {{1024, 768}, "menuView_1220", QRect(10, 10, 1004, 748)},  // "1280 x 1024" too big
        {{1280, 1024}, "menuView_980", QRect(150, 162, 980, 700)}, // "1024 x 768"
        {{1280, 1024}, "menuView_600", QRect(340, 282, 600, 460)}, // minimum applies
        {{1600, 1200}, "menuView_1540", QRect(30, 30, 1540, 1140)},
    };
    ShellFixture f;
    TformMain& main = f.start();
    QMenu* view = main.menu("menuView");
    // The first row shows the upper limit: a size that does not fit is cut to the screen less 10
    // pixels on each side, so 1024 x 768 leaves 1004 x 748 at (10, 10).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The screen changes while the window is open, so its size has to be asked for when the
        // item is chosen, not remembered from the start.
        f.screen = c.screen;
        QAction* item = view->findChild<QAction*>(c.item);
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(main.frameGeometry(), c.expected);
    }
    QStringList captions;
    // A separator is an action with no text and gives the empty string in the expected list. The
    // mark is removed from a copy, so the menu keeps it.
    for (QAction* a : view->actions())
        captions += a->text().remove(QLatin1Char('&')); // the mnemonic mark aside
    EXPECT_EQ(captions, (QStringList{"Show menu panel", "Hide menu panel", "", "640 x 480", "800 x 600", "1024 x 768",
                                     "1280 x 1024", "1600 x 1200"}));
}

TEST(MainWindow, HideAndShowMenuPanelKeepsThePanels)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.setMode("msg_listed");
    // Taken while the side bar is visible, since visiblePanels finds nothing once it is hidden.
    const QStringList before = visiblePanels(main);
    QMenu* view = main.menu("menuView");
    QAction* show = view->findChild<QAction*>("menuView_Show");
    QAction* hide = view->findChild<QAction*>("menuView_Hide");
    EXPECT_TRUE(show->isChecked());
    hide->trigger();
    EXPECT_FALSE(main.sideBar()->isVisible());
    // The two items work as a pair: checking one has to uncheck the other.
    EXPECT_TRUE(hide->isChecked());
    EXPECT_FALSE(show->isChecked());
    show->trigger();
    EXPECT_TRUE(main.sideBar()->isVisible());
    EXPECT_EQ(visiblePanels(main), before);
}

TEST(MainWindow, CloseWritesTheSizeOnFirstRun)
{
    ShellFixture f;
    f.start().close();
    // There was no settings file before, so closing has to create it. The height is 460, the size
    // the window really had, not the stored default below the minimum.
    EXPECT_EQ(f.readFile("generalset.vdb"), "IniWidth=600\r\nIniHeight=460\r\n");
}

TEST(MainWindow, CloseReplacesSizeLinesInPlace)
{
    ShellFixture f;
    // The size lines are mixed with others, and one key is in lower case. Keys must be matched
    // without regard to case, or closing would add a second height line at the end.
    f.writeFile("generalset.vdb", "Password=blue\r\nIniWidth=800\r\nOutgoing=msoutlook\r\niniheight=600\r\nLast=1\r\n");
    TformMain& main = f.start();
    EXPECT_EQ(main.frameGeometry().size(), QSize(800, 600));
    // resize() takes the size without the frame, so the thickness of the frame, outer size less
    // inner size, is taken off first. The outer size then comes to exactly 900 x 700, which is
    // what the file must hold.
    main.resize(QSize(900, 700) - (main.frameGeometry().size() - main.size())); // the user drags the frame
    main.close();
    // The new values stand where the old lines stood, the key has its usual spelling again, and
    // the other lines keep their text and order.
    EXPECT_EQ(f.readFile("generalset.vdb"),
              "Password=blue\r\nIniWidth=900\r\nOutgoing=msoutlook\r\nIniHeight=700\r\nLast=1\r\n");
}

// The outer size is stored and restored as it is: run after run, the window keeps its size.
TEST(MainWindow, StoredSizeDoesNotGrowFromRunToRun)
{
    ShellFixture f;
    f.writeFile("generalset.vdb", "IniWidth=812\r\nIniHeight=634\r\n");
    // Each round starts the program again in the same folder, so it reads what the round before
    // wrote. An error of one frame thickness would show from the second round on.
    for (int run = 0; run < 3; ++run) {
        TformMain& main = f.start();
        EXPECT_EQ(main.frameGeometry().size(), QSize(812, 634)) << "run " << run;
        // Without a visible frame the inner and outer sizes would be equal and the loop could not
        // tell one from the other, so the two have to differ here.
        EXPECT_NE(main.size(), main.frameGeometry().size()) << "the frame is not counted twice";
        main.close();
        EXPECT_EQ(f.readFile("generalset.vdb"), "IniWidth=812\r\nIniHeight=634\r\n") << "run " << run;
    }
}

TEST(MainWindow, StoredSizeBelowTheMinimumOpensAtTheMinimum)
{
    ShellFixture f;
    // Both values are too small and are raised separately: 500 to 600 and 300 to 460. Closing then
    // stores the size the window had, so the small values do not survive.
    f.writeFile("generalset.vdb", "IniWidth=500\r\nIniHeight=300\r\n");
    f.start().close();
    EXPECT_EQ(f.readFile("generalset.vdb"), "IniWidth=600\r\nIniHeight=460\r\n");
}

TEST(MainWindow, BadStoredSizeIsReportedAndTheRestStarts)
{
    const struct
    {
        const char* settings;
        QSize size;
    } cases[] = {
        {"IniWidth=wide\r\nIniHeight=700\r\n", QSize(600, 460)}, // bad width: both as designed
        {"IniWidth=800\r\nIniHeight=tall\r\n", QSize(800, 460)}, // bad height: height as designed
    };
    // The two values are not treated alike. With a bad width the good height of 700 is dropped
    // too; with a bad height the good width of 800 is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ShellFixture f;
        f.writeFile("generalset.vdb", c.settings);
        f.writeFile("dbpsw.vdb", "old\r\n");
        // The answer is handed over with the start, because the message appears while start() is
        // still running and there is no later moment to give it.
        TformMain& main = f.start({"ok"});
        ASSERT_EQ(f.box().shown().size(), 1);
        EXPECT_EQ(f.box().shown()[0].kind, "mistake");
        EXPECT_EQ(main.frameGeometry().size(), c.size);
        // The tag history is loaded in spite of the bad size, which shows that start-up went on
        // after the message.
        EXPECT_EQ(main.state().TagHistoryList, QStringList{"old"});
    }
}

TEST(MainWindow, ExitAsksAndCancelKeepsTheWindow)
{
    ShellFixture f;
    TformMain& main = f.start();
    // Answers are queued before the trigger, since the question is asked and answered inside that
    // call.
    f.box().queueAnswers({"cancel"});
    f.act("actMain_Exit")->trigger();
    ASSERT_EQ(f.box().shown().size(), 1);
    EXPECT_EQ(f.box().shown()[0].kind, "question");
    EXPECT_EQ(f.box().shown()[0].title, "CONFIRMATION REQUIRED");
    EXPECT_EQ(f.box().shown()[0].text, "The program will exit. Do you want to proceed?");
    EXPECT_TRUE(main.isVisible());
    // The size is written on closing; a cancelled exit must not have touched the settings.
    EXPECT_FALSE(QFile::exists(f.path("generalset.vdb")));

    f.box().queueAnswers({"ok"});
    // The menu item is an action of its own, so this also covers its link to the command. The
    // window closes and the size is saved as on any other close.
    main.findChild<QAction*>("menuMain_Exit")->trigger(); // the "Control" menu's item
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(f.readFile("generalset.vdb"), "IniWidth=600\r\nIniHeight=460\r\n");
}

TEST(MainWindow, FailureInACommandShowsOneErrorAndRunsOn)
{
    ShellFixture f;
    TformMain& main = f.start();
    int after = 0;
    // One answer for each of the three failures in this test: two through runCommand and one
    // through a bound handler.
    f.box().queueAnswers({"ok", "ok", "ok"});
    main.runCommand([] { throw QuilletError(QStringLiteral("Cannot write pop3.vdb: disk full")); });
    // An ordinary standard exception has to be caught as well as the program's own type, and its
    // what() text is shown.
    main.runCommand([] { throw std::runtime_error("bad number"); });
    // Runs after two failures to show that neither left the window in a state that blocks further
    // commands. It raises no message, so the count below stays at 2.
    main.runCommand([&] { ++after; });
    ASSERT_EQ(f.box().shown().size(), 2);
    EXPECT_EQ(f.box().shown()[0].kind, "mistake");
    EXPECT_EQ(f.box().shown()[0].text, "Cannot write pop3.vdb: disk full");
    EXPECT_EQ(f.box().shown()[1].text, "bad number");
    EXPECT_EQ(after, 1);

    // A handler bound with onCommand runs under the same report.
    // A command whose own handler opens no modal dialog, so the trigger returns.
    main.onCommand("actMain_Mailing", [] { throw QuilletError(QStringLiteral("no tag")); });
    f.act("actMain_Mailing")->trigger();
    // Exactly one more message than before: the failure must not be reported twice on its way up.
    EXPECT_EQ(f.box().shown().size(), 3);
    EXPECT_EQ(f.box().shown()[2].text, "no tag");
}

TEST(MainWindow, HeldCommandsDoNothingAndComeBackAsTheyWere)
{
    ShellFixture f;
    TformMain& main = f.start();
    QAction* edit = f.act("actMailing_Edit");
    // One command is disabled before the hold, so that the end of the hold can be told from simply
    // enabling everything.
    main.DisableLinks({edit});
    int runs = 0;
    QAction* mailing = f.act("actMain_Mailing");
    QObject::connect(mailing, &QAction::triggered, [&] { ++runs; });

    main.setCommandsHeld(true);
    for (QAction* a : main.commands())
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->objectName());
    // The View and Help items and About wait too, under a busy pointer.
    for (const char* menu : {"menuView", "menuHelp"})
        for (QAction* item : main.menu(QLatin1String(menu))->actions())
            EXPECT_FALSE(item->isEnabled()) << qPrintable(item->objectName());
    // Asserted because the shape is read through this pointer; it is null when no override cursor
    // is set.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // trigger() does nothing on a disabled action, so neither the command nor its menu item may
    // raise the count or change the mode.
    mailing->trigger();
    main.findChild<QAction*>("menuMain_Mailing")->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(main.state().CurrentMode, "main");

    main.setCommandsHeld(false);
    EXPECT_TRUE(mailing->isEnabled());
    // This command was disabled before the hold and has to come out of it disabled.
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(main.findChild<QAction*>("menuHelp_About")->isEnabled());
    // Qt keeps override cursors on a stack. Null means that the hold took off as many as it put
    // on; one left over would keep the pointer busy for good.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    mailing->trigger();
    EXPECT_EQ(runs, 1);
}

// Closing the window while a command waits would end the work half done: the window closes,
// and saves its size, once the command is over.
TEST(MainWindow, CloseWhileACommandWaitsHappensWhenItEnds)
{
    ShellFixture f;
    TformMain& main = f.start();
    // Noted inside the command, directly after close(), because by the time runCommand has
    // returned the window is expected to be closed.
    bool stillOpen = false;
    main.runCommand([&] {
        main.setCommandsHeld(true);
        main.close();
        stillOpen = main.isVisible();
        // The hold ends before the command does. The postponed close must have taken place when
        // runCommand returns, without a second call of close().
        main.setCommandsHeld(false);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(f.readFile("generalset.vdb").contains("IniWidth=600"));
}

namespace {

// Triggers every item of a menu and names the command each one ran ("-" for a separator).
QStringList commandsRunBy(TformMain& main, QMenu* menu)
{
    // Shared by the lambdas below, which hold a reference to it and write the name of the command
    // that ran.
    QString fired;
    QList<QMetaObject::Connection> spies;
    for (QAction* command : main.commands())
        spies += QObject::connect(command, &QAction::triggered, [&fired, command] { fired = command->objectName(); });
    QStringList out;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            out += QStringLiteral("-");
            continue;
        }
        // Cleared before each item, so an item that runs nothing leaves an empty name after the
        // ">" instead of the name of the item before it.
        fired.clear();
        item->trigger();
        out += item->text().remove(QLatin1Char('&')) + QStringLiteral(" > ") + fired;
    }
    // The lambdas refer to a local variable, so they have to be disconnected before the function
    // returns; a later run of a command would otherwise write to memory that is gone.
    for (const auto& c : spies)
        QObject::disconnect(c);
    return out;
}

} // namespace

TEST(MainWindow, MenuItemsRunTheirCommands)
{
    ShellFixture f;
    TformMain& main = f.start();
    // Replace every command's own handling by nothing, so only the binding is seen.
    for (QAction* a : main.commands())
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);

    // The captions and the commands are compared together and in order, so a swapped pair of rows
    // shows up even when both commands exist.
    EXPECT_EQ(
        commandsRunBy(main, main.popup("popMenuSpam")),
        (QStringList{"Delete messages > actCheckSpam_Delete", "Move to storage > actCheckSpam_Storage",
                     "Move to Junk folder > ", // greyed: no ticked row comes from an IMAP source
                     "Show list of messages > actCheckSpam_ShowList", "Show message content > actCheckSpam_Content",
                     "Previous message > actCheckSpam_PrevMessage", "Next message > actCheckSpam_NextMessage",
                     "Add e-mail into list > actCheckSpam_Email", "-", "Select all messages > actCheckSpam_SelectAll",
                     "Unselect all messages > actCheckSpam_UnselectAll"}));
    EXPECT_EQ(commandsRunBy(main, main.menu("menuStore")),
              (QStringList{"Back to begining > actDB_Back", "-", "Display of messages > actDB_ShowList",
                           "Dsplay message content > actDB_Content", "Next message > actDB_NextMessage",
                           "Previous message > actDB_PrevMessage", "Delete selection > actDB_Delete", "-",
                           "Select all messages > actDB_SelectAll", "Unselect all messages > actDB_UnselectAll"}));
    EXPECT_EQ(commandsRunBy(main, main.menu("menuCP")),
              (QStringList{"Incoming mail > actMain_Check", "Mail on hold > actMain_Database",
                           "Mailing agents > actMain_Mailing", "Secure list > actMain_EmailList", "-",
                           "Anti-spam tag > actSetup_Password", "Post tag online > actSetup_UpdateWeb",
                           "Send tag by e-mail > actSetup_Inform", "Background checks... > actSetup_Background", "-",
                           "Exit > actMain_Exit"}));
    // Separators take a place in the list too, so position 6 counts them. Just this row is looked
    // at, not the whole menu.
    EXPECT_EQ(commandsRunBy(main, main.menu("menuMsgList")).at(6),
              "Remove from secure list > actCheckListed_RemoveEmail");
    // mid(7) keeps the rows from position 7 to the end, so a row added there by mistake would be
    // noticed as well.
    EXPECT_EQ(commandsRunBy(main, main.popup("popMenuEmails")).mid(7),
              (QStringList{"-", "Select all > actEmail_SelectAll", "Unselect all > actEmail_UnselectAll"}));
}

TEST(MainWindow, PopupMenusOpenOnTheirControls)
{
    const struct
    {
        const char* control;
        const char* popup;
    } cases[] = {
        {"lvPOP3_List", "popMenuMail"},        {"lvMsgClean_List", "popMenuClean"}, {"pgWorkArea06", "popMenuClean"},
        {"lvMsgListed_List", "popMenuListed"}, {"pgWorkArea10", "popMenuListed"},   {"lvMsgSpam_List", "popMenuSpam"},
        {"pgWorkArea11", "popMenuSpam"},       {"lvMsgArc_List", "popMenuArc"},     {"rtfMsgArc_Text", "popMenuArc"},
        {"rtfMsgArc_Html", "popMenuArc"},      {"lvEmail_List", "popMenuEmails"},
    };
    ShellFixture f;
    TformMain& main = f.start();
    // In the corner there is room for the menus to open to the right and downwards. QMenu shifts a
    // popup that would leave the screen, and the position check below would then fail.
    main.move(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* control = f.find<QWidget>(c.control);
        QMenu* popup = main.popup(c.popup);
        ASSERT_TRUE(control && popup);
        EXPECT_EQ(control->contextMenuPolicy(), Qt::CustomContextMenu);
        // A list or text view gives the point in its viewport: the menu opens at the pointer.
        auto* scrolled = qobject_cast<QAbstractScrollArea*>(control);
        // For a scrolling view the point counts from the viewport, which lies inside the frame and
        // below a header. Mapping it from the view itself would put the menu a little too high and
        // to the left.
        QWidget* origin = scrolled ? scrolled->viewport() : control;
        QWidget* page = control;
        // Climbs to the direct child of the stack, the only kind of widget setCurrentWidget
        // accepts. When the control is a page itself, the loop ends at once.
        while (page->parentWidget() != main.pageWorkArea())
            page = page->parentWidget();
        main.pageWorkArea()->setCurrentWidget(page);
        // The signal is emitted by hand, which skips the mouse event but goes through the same
        // connection.
        emit control->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->pos(), origin->mapToGlobal(QPoint(5, 5)));
        // Several controls share a popup. If it stayed open, the visibility check of the next
        // control would pass without a new menu having been opened.
        popup->hide();
    }
}

TEST(MainWindow, LoadingWindowAroundALongOperation)
{
    ShellFixture f;
    TformMain& main = f.start();
    // The window is moved away from its first position, so that the loading window has to follow
    // the place it is at now.
    main.move(120, 80);
    main.dialogs().showLoading("Checking new messages...");
    QWidget* loading = main.loadingWindow();
    EXPECT_TRUE(loading->isVisible());
    // It must not be modal: it only tells what is going on, while the operation in the main window
    // continues.
    EXPECT_FALSE(loading->isModal());
    EXPECT_EQ(loading->windowTitle(), "Checking new messages...");
    EXPECT_EQ(loading->pos(), main.frameGeometry().topLeft());
    EXPECT_EQ(loading->size(), QSize(313, 57));
    loading->close(); // its close box only hides it
    EXPECT_FALSE(loading->isVisible());
    // The same window is shown again with a new title. The pointer from above stays in use, so
    // closing must hide the window and not delete it.
    main.dialogs().showLoading("Deleting selected messages...");
    EXPECT_EQ(loading->windowTitle(), "Deleting selected messages...");
    main.dialogs().closeLoading();
    EXPECT_FALSE(loading->isVisible());
}

TEST(MainWindow, EveryModeRowShowsWhatItNames)
{
    ShellFixture f;
    TformMain& main = f.start();
    for (const ModeScreen& row : modeTable()) {
        SCOPED_TRACE(qPrintable(row.mode));
        // Going back to "main" first gives each row the same starting point, so a match cannot
        // come from the row before.
        main.setMode(Mode::Main);
        main.mainScreen().enterMode(row.mode);
        EXPECT_EQ(main.state().CurrentMode, row.mode);
        // The columns of a row are optional: an empty one means that the mode leaves that part of
        // the screen as it is, so there is nothing to compare.
        if (row.page) {
            EXPECT_EQ(main.pageWorkArea()->currentIndex(), *row.page);
        }
        if (row.title) {
            EXPECT_EQ(f.find<QLabel>("lblMode")->text(), *row.title);
        }
        if (row.topBar) {
            EXPECT_EQ(f.find<QWidget>("panWorkArea_Top")->isVisible(), *row.topBar);
        }
        if (row.bottomBar) {
            EXPECT_EQ(f.find<QWidget>("panWorkArea_Bottom")->isVisible(), *row.bottomBar);
        }
        if (row.menus) {
            EXPECT_EQ(visibleModeMenus(main), *row.menus);
        }
        if (row.panels) {
            // The row names a screen, not its panels. The panels expected are those whose own
            // entry lists that screen, so this also checks that the two tables agree.
            QStringList registered;
            for (const PanelSpec& panel : panelTable())
                if (panel.screens.contains(*row.panels))
                    registered += panel.name;
            EXPECT_EQ(visiblePanels(main), sorted(registered));
        }
    }
}

TEST(MainWindow, TablesNameOnlyExistingCommandsAndControls)
{
    ShellFixture f;
    TformMain& main = f.start();
    // Rows with an empty command name run nothing and are skipped; the others must lead to an
    // action of the main window.
    auto known = [&](const QList<MenuRow>& rows) {
        for (const MenuRow& row : rows)
            if (!row.command.isEmpty()) {
                EXPECT_NE(main.action(row.command), nullptr) << qPrintable(row.command);
            }
    };
    for (const MenuSpec& menu : menuTable()) {
        known(menu.rows);
        // A menu missing from ModeMenus would not be seen by visibleModeMenus, so the tests of the
        // modes could not notice it.
        EXPECT_TRUE(ModeMenus.contains(menu.name)) << qPrintable(menu.name);
    }
    for (const PopupSpec& popup : popupTable()) {
        known(popup.rows);
        for (const QString& control : popup.controls)
            EXPECT_EQ(f.find<QWidget>(control)->contextMenuPolicy(), Qt::CustomContextMenu) << qPrintable(control);
    }
    for (const PanelSpec& panel : panelTable())
        for (const QString& command : panel.commands)
            EXPECT_NE(main.action(command), nullptr) << qPrintable(command);
    for (const auto& [command, topic] : helpTopicTable()) {
        f.act(command)->trigger();
        // last() needs a list that is not empty, so this is asserted before the topic is read.
        ASSERT_FALSE(f.helpOpened.isEmpty());
        EXPECT_EQ(f.helpOpened.last().second, topic);
    }
}

namespace {

// Runs from 0 for black to 1 for white. Each channel is made linear before the weights are
// applied, so a grey at half strength gives about 0.21 and not 0.5.
double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

// The home page's descriptions are drawn as quieter, disabled text, yet readable: the darkest
// ink of each is at least 4.5:1 against the page.
TEST(MainWindow, HomePageDescriptionsAreReadable)
{
    ShellFixture f;
    TformMain& main = f.start();
    int descriptions = 0;
    // The descriptions have no names of their own to go by; they are picked out as the disabled
    // labels that have a text.
    for (QLabel* label : main.page(Page::Home)->findChildren<QLabel*>()) {
        if (label->isEnabled() || label->text().isEmpty())
            continue;
        ++descriptions;
        // The label is measured as it is painted, not by its palette, because the style may draw
        // disabled text differently from the colour that was set.
        const QImage drawn = label->grab().toImage();
        // Starts at white, the highest value, so the first darker pixel replaces it. The darkest
        // one is taken because the edges of letters are blended with the ground and would make the
        // ink seem lighter.
        double darkest = 1.0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                darkest = std::min(darkest, luminance(drawn.pixelColor(x, y)));
        // A contrast of 4.5 allows a darkest value of at most 1.05 / 4.5 - 0.05, about 0.18. Pure
        // black would give exactly 21, which the second check rules out.
        const double contrast = (luminance(Qt::white) + 0.05) / (darkest + 0.05);
        EXPECT_GE(contrast, 4.5) << qPrintable(label->text());
        EXPECT_LT(contrast, 21.0) << "still quieter than black: " << qPrintable(label->text());
    }
    // Guards the loop: if no label were disabled, it would pass without having measured one.
    EXPECT_EQ(descriptions, 5);
}

TEST(MainWindow, EveryWindowCarriesTheProgramIcon)
{
    ShellFixture f;
    TformMain& main = f.start();
    const qint64 icon = QApplication::windowIcon().cacheKey();
    // A null icon has the cache key 0, so with no icon at all the comparisons below would succeed.
    // This check makes them mean something.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    const QList<QWidget*> windows{&main, main.msgBox(), main.aboutWindow(), main.loadingWindow(), main.progressForm()};
    // Equal cache keys mean that the windows share the same icon, not merely one that looks like
    // it.
    for (QWidget* window : windows)
        EXPECT_EQ(window->windowIcon().cacheKey(), icon) << qPrintable(window->objectName());
}

// Every command of the tables has its handler (the read-only counters panel only shows counts), and
// a name that is no command stops the program in a release build too.
TEST(MainWindow, EveryCommandOfTheTablesIsWired)
{
    ShellFixture f;
    TformMain& main = f.start();
    // Gathered from the panel table by look and not by name, so a command added to the counters
    // panel is excused without a change here.
    QSet<QString> counters;
    for (const PanelSpec& panel : panelTable())
        if (panel.look == PanelLook::Counters)
            for (const QString& name : panel.commands)
                counters.insert(name);
    // The names are collected and reported together, so one run of the test shows the whole list
    // instead of the first gap.
    QStringList unwired;
    for (const CommandSpec& spec : commandTable())
        if (!main.action(spec.name) || (!main.isWired(spec.name) && !counters.contains(spec.name)))
            unwired += spec.name;
    EXPECT_TRUE(unwired.isEmpty()) << unwired.join(u' ').toStdString();
}

TEST(MainWindowDeathTest, UnknownCommandNameEndsTheProgram)
{
    // In this style the child process runs the test program again from the start instead of going
    // on from a fork, which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture is built inside the statement, so the window exists in the process that is meant
    // to end and not in the one that watches it. The text is matched against what the child writes
    // to its error output.
    EXPECT_DEATH(
        {
            ShellFixture f;
            f.start().command(QStringLiteral("actNoSuchCommand"));
        },
        "No command is named actNoSuchCommand");
}
