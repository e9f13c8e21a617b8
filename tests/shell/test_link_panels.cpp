// The side bar's link panels on the real main window: geometry, ShowPanels, the +500 picture
// rule, and how links answer the mouse and keyboard.
#include "ShellFixture.h"

#include "shell/Commands.h"
#include "shell/ModeTable.h"
#include "shell/ui/LinkPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

#include <cmath>

namespace {

// The search goes by object name through the side bar's descendants, so it also finds panels that
// are hidden at the moment. A function that returns a value cannot use an ASSERT macro; a wrong
// name is therefore recorded as a failure and the null pointer still goes back to the caller.
TLinkPanel* panel(TformMain& main, const char* name)
{
    auto* p = main.sideBar()->findChild<TLinkPanel*>(name);
    EXPECT_NE(p, nullptr) << name;
    return p;
}

// A link is found by the object name of its command, not by its caption, so a changed wording does
// not break the lookup. A miss records a failure and returns null, which is why the caller asserts
// on the pointer before using it.
TLink* linkOf(TLinkPanel* p, const char* command)
{
    for (TLink* l : p->links())
        if (l->command()->objectName() == QLatin1String(command))
            return l;
    ADD_FAILURE() << command;
    return nullptr;
}

// Same search over the pictures. A row's link and picture share one command, so one name given to
// linkOf and to this function yields both halves of the row.
TLinkImage* imageOf(TLinkPanel* p, const char* command)
{
    for (TLinkImage* i : p->images())
        if (i->command()->objectName() == QLatin1String(command))
            return i;
    ADD_FAILURE() << command;
    return nullptr;
}

// Counts the runs of a command from now on.
struct Runs
{
    // The connection is added beside the handlers the command already has, so counting does not
    // replace the real work. The lambda keeps a pointer to this object, which must therefore stay
    // where it is for as long as the command may run.
    explicit Runs(QAction* a)
    {
        QObject::connect(a, &QAction::triggered, [this] { ++count; });
    }
    int count = 0;
};

// The event goes straight to the widget, without regard to which widget has the focus, and has
// been handled when the call returns. Press and release are sent separately so that a test can
// look at the count between them.
void sendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(type, key, mods, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &e);
}

} // namespace

// The heights agree with the row positions checked in the next test. The main menu has six rows 20
// pixels apart from y = 22 + 10 = 32, ending at 152, and 8 more give 160. The counters have three
// rows of 16 from y = 8, ending at 56, and 6 more give 62.
TEST(LinkPanels, HeightsFollowTheFormula)
{
    const struct
    {
        const char* panel;
        int height;
    } cases[] = {{"panMainMenu_Main", 160}, {"panMainMenu_Settings", 78}, {"panIncoming", 140},
                 {"panMailing", 120},       {"panTagged", 180},           {"panCounters", 62}};
    ShellFixture f;
    TformMain& main = f.start();
    for (const auto& c : cases)
        EXPECT_EQ(panel(main, c.panel)->height(), c.height) << c.panel;
}

TEST(LinkPanels, MainMenuScreenGeometry)
{
    ShellFixture f;
    TformMain& main = f.start();
    TLinkPanel* menu = panel(main, "panMainMenu_Main");
    TLinkPanel* settings = panel(main, "panMainMenu_Settings");
    EXPECT_EQ(menu->geometry(), QRect(6, 6, 188, 160));
    // Panels are stacked with a gap of 6: the menu starts at 6 and is 160 high, so the next one
    // starts at 6 + 160 + 6 = 172.
    EXPECT_EQ(settings->geometry(), QRect(6, 172, 188, 78));
    // The settings panel shows no header: its first command is not shown at all.
    EXPECT_EQ(settings->headerText(), nullptr);
    EXPECT_EQ(settings->links().size(), 3);
    EXPECT_EQ(menu->headerText()->text(), "Help");
    QStringList captions;
    for (TLink* l : menu->links())
        captions += l->text();
    // The order matters as well as the wording. The header's "Help" must not appear here, because
    // it is kept apart from the links.
    EXPECT_EQ(captions,
              (QStringList{"Incoming mail", "Mail on hold", "Mailing agents", "Secure list", "Help topics", "Exit"}));

    // Header picture: its right margin equals its top margin; rows start half a row under the
    // header, pictures at ImageLeft, links 6 pixels right of their picture.
    EXPECT_EQ(menu->headerImage()->geometry(), QRect(188 - 16 - 3, 3, 16, 16));
    EXPECT_EQ(menu->headerText()->x(), 12);
    // Pictures and links are read with the same index, so both lists must be in row order. The
    // pictures stand at y = 32, 52, 72 and so on, and the links start at x = 26.
    for (int i = 0; i < menu->images().size(); ++i) {
        EXPECT_EQ(menu->images()[i]->pos(), QPoint(4, 22 + 10 + 20 * i));
        EXPECT_EQ(menu->links()[i]->x(), 4 + 16 + 6);
    }
    TLinkPanel* counters = panel(main, "panCounters");
    // Counter rows are packed closer and have no header above them: y = 8, 24, 40.
    for (int i = 0; i < counters->images().size(); ++i)
        EXPECT_EQ(counters->images()[i]->pos(), QPoint(2, 8 + 16 * i));
}

TEST(LinkPanels, SharedPanelsMoveWithTheirBand)
{
    ShellFixture f;
    TformMain& main = f.start();
    // The panel manager is called directly, without setMode, so the test covers the stacking of
    // the panels apart from the rest of a mode change.
    main.panelManager().ShowPanels(Panels::CheckClean);
    TLinkPanel* incoming = panel(main, "panIncoming");
    TLinkPanel* counters = panel(main, "panCounters");
    TLinkPanel* tagged = panel(main, "panTagged");
    EXPECT_EQ(counters->y(), tagged->y() + tagged->height() + 6);

    // The incoming and counters panels belong to both screens. They must stay visible over the
    // change, and the counters must move to sit under the permitted panel instead of the tagged
    // one.
    main.panelManager().ShowPanels(Panels::CheckListed);
    TLinkPanel* permitted = panel(main, "panPermitted");
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_TRUE(counters->isVisible());
    EXPECT_TRUE(permitted->isVisible());
    EXPECT_FALSE(tagged->isVisible());
    EXPECT_EQ(permitted->y(), incoming->y() + incoming->height() + 6);
    EXPECT_EQ(counters->y(), permitted->y() + permitted->height() + 6);
}

TEST(LinkPanels, ShowPanelsWithTheCurrentOrAnUnknownName)
{
    ShellFixture f;
    TformMain& main = f.start();
    TLinkPanelManager& pm = main.panelManager();
    TLinkPanel* menu = panel(main, "panMainMenu_Main");
    EXPECT_EQ(pm.currentScreen(), "panMainMenu");
    EXPECT_EQ(menu->layoutCount(), 1);

    pm.ShowPanels("PANMAINMENU"); // names compare without regard to case: the screen on show
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->layoutCount(), 1);
    // The manager keeps its own spelling of the name, not the one the caller passed in.
    EXPECT_EQ(pm.currentScreen(), "panMainMenu");

    // An unknown name must be ignored as a whole: hiding the old panels before looking up the new
    // ones would leave the side bar empty.
    pm.ShowPanels("panNoSuchScreen");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(panel(main, "panMainMenu_Settings")->isVisible());
    EXPECT_EQ(pm.currentScreen(), "panMainMenu");
}

TEST(LinkPanels, DisableLinksGreysAndRemovesThePictureOnce)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.setMode(Mode::MailServers);
    QAction* edit = f.act("actMailing_Edit");
    // The number is read before anything is disabled, since it is the base for both comparisons
    // below.
    const int picture = pictureNumber(edit);
    TLinkPanel* mailing = panel(main, "panMailing");
    TLink* link = linkOf(mailing, "actMailing_Edit");
    TLinkImage* image = imageOf(mailing, "actMailing_Edit");
    QAction* menuItem = main.findChild<QAction*>("menuPOP3_Edit");
    QAction* popupItem = main.popup("popMenuMail")->findChild<QAction*>("popMail_Edit");
    ASSERT_TRUE(link && image && menuItem && popupItem);
    Runs runs(edit);
    // One answer for each of the three runs at the end of the test: by the link, the picture and
    // the menu item.
    f.box().queueAnswers({"ok", "ok", "ok"}); // Edit with no server chosen refuses each time

    // The repeated call must change nothing. A picture number n has to become n + 500, not n +
    // 1000, or enabling once would not bring the picture back.
    main.DisableLinks({edit});
    main.DisableLinks({edit});
    EXPECT_EQ(pictureNumber(edit), picture + 500);
    // The raised number has no picture in the list, and that is what makes the picture disappear.
    EXPECT_TRUE(main.pictures().pixmap(pictureNumber(edit)).isNull());
    EXPECT_FALSE(link->isEnabled());
    EXPECT_FALSE(image->isEnabled());
    EXPECT_FALSE(menuItem->isEnabled());
    // The four ways to start the command are tried in turn: link, picture, menu item and popup
    // item. The two items are actions of their own, so they have to follow the state of the
    // command.
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(image, Qt::LeftButton);
    menuItem->trigger();
    popupItem->trigger();
    EXPECT_EQ(runs.count, 0);

    main.EnableLinks({edit});
    // Enabling twice must not take 500 off twice; the number has to end at the value read at the
    // start.
    main.EnableLinks({edit});
    EXPECT_EQ(pictureNumber(edit), picture);
    EXPECT_FALSE(main.pictures().pixmap(picture).isNull());
    EXPECT_TRUE(link->isEnabled());
    EXPECT_TRUE(menuItem->isEnabled());
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(image, Qt::LeftButton);
    menuItem->trigger();
    EXPECT_EQ(runs.count, 3);
}

TEST(LinkPanels, KeyboardOnTheFirstLink)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.setMode(Mode::MailServers);
    TLinkPanel* mailing = panel(main, "panMailing");
    TLink* first = mailing->links().first();
    // Only the keys are under test: the command (Add, which opens its dialog) does nothing here.
    QObject::disconnect(first->command(), &QAction::triggered, nullptr, nullptr);
    Runs runs(first->command());
    EXPECT_EQ(first->focusPolicy(), Qt::StrongFocus); // the first link is a tab stop
    // The mask looks at the Tab bit alone, so the other links may still take the focus in some
    // other way. Tab thus stops once per panel instead of at each row.
    EXPECT_EQ(mailing->links()[1]->focusPolicy() & Qt::TabFocus, 0);

    // Return counts as a click when no modifier is held, so Shift+Return leaves the count at 0.
    sendKey(first, QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(runs.count, 0);
    sendKey(first, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(runs.count, 1);
    sendKey(first, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(runs.count, 1); // Space clicks on release
    sendKey(first, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(runs.count, 2);
    sendKey(first, QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(runs.count, 2);
}

TEST(LinkPanels, HoverAndFocusColours)
{
    ShellFixture f;
    TformMain& main = f.start();
    TLinkPanel* menu = panel(main, "panMainMenu_Main");
    TLink* link = menu->links()[1];
    // The expected colours are taken from the panel's own fields, so a new colour scheme does not
    // break the test.
    const QColor linkColor = menu->LinkColor, hot = menu->HotColor;
    EXPECT_EQ(link->textColor(), linkColor);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->hovered);
    EXPECT_EQ(link->textColor(), hot);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->textColor(), linkColor);
    EXPECT_FALSE(link->font().underline());

    // A click that disables the command (as a running check does) still loses the hot look
    // when the pointer leaves.
    QApplication::sendEvent(link, &enter);
    // The command is disabled between enter and leave, so the leave event reaches a link that is
    // already greyed.
    link->command()->setEnabled(false);
    QApplication::sendEvent(link, &leave);
    // Enabled again before the colour is read, so that the comparison is made on an enabled link.
    link->command()->setEnabled(true);
    EXPECT_EQ(link->textColor(), linkColor);
    EXPECT_FALSE(link->font().underline());

    // Focus colour while focused and not hovered, normal colour after.
    link->focusColor = QColor(Qt::darkGreen);
    // The focus events are sent by hand instead of calling setFocus(), so the result does not
    // depend on the window being the active one.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(link, &in);
    EXPECT_EQ(link->textColor(), QColor(Qt::darkGreen));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(link, &out);
    EXPECT_EQ(link->textColor(), linkColor);

    // The header turns hot but is never underlined.
    TLink* header = menu->headerText();
    QApplication::sendEvent(header, &enter);
    EXPECT_EQ(header->textColor(), hot);
    EXPECT_FALSE(header->font().underline());
}

TEST(LinkPanels, CounterRowsAreDisplayOnly)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.setMode(Mode::Clean);
    TLinkPanel* counters = panel(main, "panCounters");
    QAction* clean = f.act("actLetters_Clean");
    Runs runs(clean);
    // With the command disabled, an ordinary link would turn grey; a counter row must go on
    // looking normal.
    clean->setEnabled(false);
    ASSERT_EQ(counters->links().size(), 3);
    for (TLink* l : counters->links()) {
        EXPECT_TRUE(l->isEnabled()); // never greyed
        QTest::mouseClick(l, Qt::LeftButton);
    }
    for (TLinkImage* i : counters->images()) {
        EXPECT_FALSE(i->clickable());
        QTest::mouseClick(i, Qt::LeftButton);
    }
    // The clicks above might have failed just because the command was disabled. With it enabled, a
    // click that still runs nothing shows that the row itself ignores the mouse.
    clean->setEnabled(true);
    QTest::mouseClick(counters->links()[0], Qt::LeftButton);
    EXPECT_EQ(runs.count, 0);

    clean->setText("Tagged messages : 1234"); // the mail check sets the counters by caption
    TLink* row = counters->links()[0];
    EXPECT_EQ(row->text(), "Tagged messages : 1234");
    // The row has to widen with its caption, or the end of a longer count would be cut off.
    EXPECT_GE(row->width(), row->fontMetrics().horizontalAdvance(row->text()));
}

TEST(LinkPanels, HeaderOfACategoryPanelOpensHelpAndKeepsTheScreen)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.setMode(Mode::Clean);
    TLinkPanel* tagged = panel(main, "panTagged");
    ASSERT_NE(tagged->headerText(), nullptr);
    EXPECT_EQ(tagged->headerText()->text(), "Tagged mail");
    QTest::mouseClick(tagged->headerText(), Qt::LeftButton);
    // Each entry holds the help file first and the topic second. The size is asserted because the
    // entry is read right after.
    ASSERT_EQ(f.helpOpened.size(), 1);
    EXPECT_EQ(f.helpOpened[0].second, "IDH_E1_TaggedMessages");
    EXPECT_EQ(f.helpOpened[0].first, main.state().HelpFilePath);
    EXPECT_EQ(main.state().CurrentMode, "msg_clean");
    QTest::mouseClick(tagged->headerImage(), Qt::LeftButton);
    EXPECT_EQ(f.helpOpened.size(), 2);
}

// Link text stays readable on every panel of the side bar and on the home page (relative
// luminance as the web content guidelines define it): at least 4.5:1 for an enabled link in each
// of its colours, 3:1 for a greyed one.
TEST(LinkPanels, LinksKeepAReadableContrast)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The lighter colour always goes on top of the fraction, so the order of the arguments does
    // not matter. White against black gives 1.05 / 0.05 = 21, the largest value possible.
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const auto expectReadable = [&](const TLink* link, const QColor& ground, const QString& where) {
        SCOPED_TRACE(qPrintable(where + QLatin1Char(' ') + link->text()));
        const std::pair<const char*, QColor> enabled[] = {
            {"normal", link->normalColor}, {"focused", link->focusColor}, {"under the pointer", link->hotColor}};
        for (const auto& [look, colour] : enabled)
            EXPECT_GE(contrast(colour, ground), 4.5) << look;
        // The greyed colour is read from the palette's disabled group, so the link need not be
        // disabled for the check.
        EXPECT_GE(contrast(link->palette().color(QPalette::Disabled, QPalette::WindowText), ground), 3.0) << "greyed";
    };
    ShellFixture f;
    TformMain& main = f.start();
    // The whole table is walked through first, so the check does not depend on which screens were
    // visited. Panels hidden by the last mode are still found below.
    for (const ModeScreen& row : modeTable())
        main.setMode(row.mode);
    const QList<TLinkPanel*> panels = main.sideBar()->findChildren<TLinkPanel*>();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(panels.isEmpty());
    for (TLinkPanel* p : panels) {
        // The header lies on a ground of its own, so it is measured against HeaderColor and the
        // rows against LinkAreaColor.
        if (p->headerText())
            expectReadable(p->headerText(), p->HeaderColor, p->objectName());
        for (TLink* link : p->links())
            if (!link->readOnly)
                expectReadable(link, p->LinkAreaColor, p->objectName());
    }
    const QList<TLink*> headings = main.pageWorkArea()->widget(Page::Home)->findChildren<TLink*>();
    ASSERT_EQ(headings.size(), 5);
    for (TLink* heading : headings)
        expectReadable(heading, Qt::white, QStringLiteral("home"));
}
