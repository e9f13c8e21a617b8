/*
 * Builds the main window in its constructor and runs the program's start-up and close steps.
 * Actions made from the command table are the hub: menu items, context menus, side bar panels,
 * keys and the bottom buttons look them up by name and trigger them, and onCommand ties them to
 * handlers. Handlers run through runCommand, which counts nested work in m_commandDepth and turns
 * exceptions into an error dialog. That count, with m_held, decides in closeEvent whether a close
 * must wait. The first show, or startHidden, runs FormShow once: mode, then stores, then the
 * window size read from them.
 */
#include "shell/ui/TformMain.h"

#include "mailaccess/ui/TProgressForm.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "shell/Commands.h"
#include "shell/MenuTables.h"
#include "shell/ModeTable.h"
#include "shell/ui/BackgroundWiring.h"
#include "shell/ui/IncomingWiring.h"
#include "shell/ui/LinkPanel.h"
#include "shell/ui/MainScreen.h"
#include "shell/ui/MenuKeys.h"
#include "shell/ui/OuterFrame.h"
#include "shell/ui/SettingsWiring.h"
#include "shell/ui/ShellAccessibility.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TfrmMsgBox.h"
#include "shell/ui/WorkPages.h"
#include "shell/WindowSizes.h"
#include "widgetkit/FlatStyle.h"
#include "widgetkit/Palette.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QKeySequence>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>

namespace {

const QString HelpFileName = QStringLiteral("quillet-help.htm");
const QString UserManualFileName = QStringLiteral("usermanual.htm");

} // namespace

// The order of the steps matters. Menus, popups and panels look up commands that createActions
// must already have made, and a missing name ends the program. Popups also search the pages for
// their controls, so createPages comes before createPopups.
TformMain::TformMain(const MainOptions& options, QWidget* parent) : QMainWindow(parent), m_options(options)
{
    setObjectName(QStringLiteral("TformMain"));
    setWindowTitle(QStringLiteral("Quillet"));
    setProgramIcon();
    installShellAccessibility();
    // The frame helper gets a function rather than a size, so the screen is measured when it asks,
    // not once at construction.
    m_frame = new OuterFrame(this, MainWindowMinimum, [this] { return screenSize(); });
    setMinimumSize(MainWindowMinimum);
    resize(MainWindowMinimum);
    m_state.setFolder(m_options.programFolder);

    createActions();
    createWorkArea();
    createPages();
    createMenus();
    createPopups();
    createKeys();

    m_msgBox = new TfrmMsgBox(this);
    m_about = new TformAbout(this);
    m_progressForm = new TProgressForm(this);
    m_loading = new TformLoading(this);
    // ShellDialogs receives the message box and loading window as pointers, so both must exist
    // first.
    m_shellDialogs = std::make_unique<ShellDialogs>(m_msgBox, m_loading);
    m_screen = std::make_unique<MainScreen>(*this);

    CreatePanel();
    connectShellCommands();
    // The calls nest, so settings are wired first, then incoming mail, then the background work,
    // each taking the result of the one before.
    const BackgroundWired background = wireBackground(*this, wireIncoming(*this, wireSettings(*this)));
    m_scheduler = &background.scheduler;
    m_notifications = &background.notifications;
    m_tray = background.tray;
}

TformMain::~TformMain()
{
    // The help window is created without a parent, so Qt's parent-child clean-up does not reach
    // it. Deleting null, when no help was opened, does nothing.
    delete m_helpWindow;
}

UserDialogs& TformMain::dialogs()
{
    return m_options.dialogs ? *m_options.dialogs : *m_shellDialogs;
}

Screen& TformMain::mainScreen()
{
    return *m_screen;
}

QAction* TformMain::action(const QString& objectName) const
{
    return m_actions.value(objectName);
}

// Unlike action(), this does not return null: qFatal ends the program on an unknown name, so
// callers use the result without a check.
QAction* TformMain::command(const QString& objectName) const
{
    QAction* a = m_actions.value(objectName);
    if (!a)
        qFatal("No command is named %s", qPrintable(objectName));
    return a;
}

QList<QAction*> TformMain::commands() const
{
    return m_commandOrder;
}

QWidget* TformMain::page(int index) const
{
    return m_pages->widget(index);
}

QMenu* TformMain::menu(const QString& objectName) const
{
    return m_menus.value(objectName);
}

QMenu* TformMain::popup(const QString& objectName) const
{
    return m_popups.value(objectName);
}

// ---- commands

void TformMain::createActions()
{
    for (const CommandSpec& spec : commandTable()) {
        auto* a = new QAction(spec.caption, this);
        a->setObjectName(spec.name);
        a->setStatusTip(spec.hint);
        // A command without a hint shows its caption as the tool tip.
        a->setToolTip(spec.hint.isEmpty() ? spec.caption : spec.hint);
        setPictureNumber(a, spec.picture, m_pictureList);
        m_actions.insert(spec.name, a);
        m_commandOrder.append(a);
    }
}

// The report comes before the check for a waiting close, so the user sees why a command failed
// before the window goes away.
void TformMain::runCommand(const std::function<void()>& command)
{
    if (const std::optional<QString> failure = runCounted(command))
        reportError(*failure);
    closeIfAskedMeanwhile();
}

// Calls may nest: a command that runs another takes the depth from 1 to 2 and back to 1, and only
// the outermost one brings it to 0. An empty result means the work ended without one of the
// exceptions caught here.
std::optional<QString> TformMain::runCounted(const std::function<void()>& work)
{
    std::optional<QString> failure;
    ++m_commandDepth;
    try {
        work();
    } catch (const QuilletError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    --m_commandDepth;
    return failure;
}

// A close asked for while a command waited happens once the command is over.
void TformMain::closeIfAskedMeanwhile()
{
    if (m_commandDepth == 0 && m_closeAfterCommand) {
        // The flag is cleared before close(), because closeEvent saves the settings through
        // runCommand, which comes back here at depth 0. With the flag still set, it would call
        // close() again from inside the close.
        m_closeAfterCommand = false;
        close();
    }
}

void TformMain::reportError(const QString& reason)
{
    dialogs().reportError(reason);
}

void TformMain::onCommand(const QString& actionName, const std::function<void()>& handler)
{
    // The handler is copied into the connection, so it may outlive the caller's object. Each call
    // adds a connection: wiring one command twice would run both handlers on a trigger.
    connect(command(actionName), &QAction::triggered, this, [this, handler] { runCommand(handler); });
    m_wired.insert(actionName);
}

// Repeating the same state does nothing. Without that check a second hold would record the already
// disabled actions as their normal state, and the release would leave them disabled.
void TformMain::setCommandsHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    if (held) {
        // Override cursors form a stack, so each one set needs one restore. m_quietWork must
        // therefore have the same value at the hold and at its release.
        if (!m_quietWork)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        m_enabledBeforeHold.clear();
        // The View and Help items are held as well: none of them may open a window meanwhile.
        QList<QAction*> toHold = m_commandOrder;
        // Items of the other menus follow their commands through addMenuItem. The items of these
        // two menus are actions of their own, absent from m_commandOrder, and have to be added by
        // hand.
        for (const char* name : {"menuView", "menuHelp"})
            if (QMenu* m = menu(QLatin1String(name)))
                toHold += m->actions();
        for (QAction* a : toHold) {
            m_enabledBeforeHold.insert(a, a->isEnabled());
            a->setEnabled(false);
        }
    } else {
        // The release puts back the state recorded at the hold, so an enable or disable made on
        // one of these actions in between is lost.
        for (auto it = m_enabledBeforeHold.cbegin(); it != m_enabledBeforeHold.cend(); ++it)
            it.key()->setEnabled(it.value());
        m_enabledBeforeHold.clear();
        if (!m_quietWork)
            QApplication::restoreOverrideCursor();
    }
}

// The quiet flag covers the work only. It is off again before a waiting close is carried out, and
// the caller receives the failure text to deal with.
std::optional<QString> TformMain::runQuietWork(const std::function<void()>& work)
{
    m_quietWork = true;
    const std::optional<QString> failure = runCounted(work);
    m_quietWork = false;
    closeIfAskedMeanwhile();
    return failure;
}

bool TformMain::trayAvailable() const
{
    return m_options.trayAvailable ? m_options.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TformMain::quit()
{
    // Set before close(), since closeEvent reads it to choose between hiding in the tray and
    // ending. If the close has to wait, the flag stays set and the later close still ends the
    // program.
    m_quitting = true;
    close();
}

// The shift is taken off only from numbers above it: with a shift of 500, picture 512 becomes 12,
// while 12 stays 12. Enabling twice therefore does not shift twice.
void TformMain::EnableLinks(const QList<QAction*>& commands)
{
    for (QAction* a : commands) {
        const int n = pictureNumber(a);
        if (n > Picture::DisabledShift)
            setPictureNumber(a, n - Picture::DisabledShift, m_pictureList);
        a->setEnabled(true);
    }
}

// The mirror of EnableLinks: 12 becomes 512, and a second call leaves 512 alone. The picture
// changes before the action is disabled, and menu items pick up both through the changed signal.
void TformMain::DisableLinks(const QList<QAction*>& commands)
{
    for (QAction* a : commands) {
        const int n = pictureNumber(a);
        if (n < Picture::DisabledShift)
            setPictureNumber(a, n + Picture::DisabledShift, m_pictureList);
        a->setEnabled(false);
    }
}

// ---- work area

void TformMain::createWorkArea()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("panClient"));
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* work = new QWidget(client);
    work->setObjectName(QStringLiteral("panWorkArea"));
    // A plain child widget does not paint its palette's window colour by itself; this makes it
    // fill with the white set below.
    work->setAutoFillBackground(true);
    QPalette white = work->palette();
    white.setColor(QPalette::Window, Qt::white);
    work->setPalette(white);
    auto* column = new QVBoxLayout(work);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_top = new QWidget(work);
    m_top->setObjectName(QStringLiteral("panWorkArea_Top"));
    m_top->setFixedHeight(20);
    m_top->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the band colour does not spread to the label inside
    // it.
    m_top->setStyleSheet(QStringLiteral("#panWorkArea_Top { background: %1; }").arg(Palette::WorkBand));
    auto* topRow = new QHBoxLayout(m_top);
    topRow->setContentsMargins(8, 0, 8, 0);
    m_modeTitle = new QLabel(m_top);
    m_modeTitle->setObjectName(QStringLiteral("lblMode"));
    m_modeTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    topRow->addWidget(m_modeTitle);

    m_pages = new QStackedWidget(work);
    m_pages->setObjectName(QStringLiteral("pageWorkArea"));

    m_bottom = new QWidget(work);
    m_bottom->setObjectName(QStringLiteral("panWorkArea_Bottom"));
    m_bottom->setFixedHeight(32);
    m_bottom->setAttribute(Qt::WA_StyledBackground);
    m_bottom->setStyleSheet(QStringLiteral("#panWorkArea_Bottom { background: %1; }").arg(Palette::WorkBand));
    auto* bottomRow = new QHBoxLayout(m_bottom);
    bottomRow->setContentsMargins(4, 3, 6, 4);
    bottomRow->setSpacing(6);
    bottomRow->addStretch();
    const QString face = flatButtonStyle(Palette::WorkButton, Palette::ButtonBlueHot, Palette::WorkButtonBorder);
    m_cancel = new QPushButton(m_pictureList.icon(Picture::Cancel), tr("Cancel"), m_bottom);
    m_cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_complete = new QPushButton(m_pictureList.icon(Picture::Ok), tr("Complete"), m_bottom);
    m_complete->setObjectName(QStringLiteral("btControl_OK"));
    for (QPushButton* b : {m_cancel, m_complete}) {
        b->setFixedSize(103, 25);
        b->setStyleSheet(face);
        bottomRow->addWidget(b);
    }

    column->addWidget(m_top);
    // Only the pages stretch. The bars keep their fixed 20 and 32 pixels, and when setMode hides
    // one, the pages take its space.
    column->addWidget(m_pages, 1);
    column->addWidget(m_bottom);

    m_sideBar = new QWidget(client);
    m_sideBar->setObjectName(QStringLiteral("MainPanel"));
    m_sideBar->setFixedWidth(200);
    m_sideBar->setAutoFillBackground(true);
    QPalette side = m_sideBar->palette();
    side.setColor(QPalette::Window, QColor(Palette::SideBar));
    m_sideBar->setPalette(side);

    // The work area takes whatever width the side bar leaves: a client 1000 wide gives it 800, or
    // all 1000 when the side bar is hidden.
    row->addWidget(work, 1);
    row->addWidget(m_sideBar);
    setCentralWidget(client);
}

// A page's index is its place in the list returned by buildWorkPages. setMode, page() and the keys
// rely on these indices, so the order of that list must match them.
void TformMain::createPages()
{
    for (QWidget* page : buildWorkPages(m_pages, [this](const QString& name) { return command(name); }))
        m_pages->addWidget(page);
}

// ---- menus

QAction* TformMain::addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QString& command)
{
    QAction* target = this->command(command);
    // A menu item has its own caption but runs, shows and greys out with its command.
    QString& used = m_mnemonics[menu];
    auto* item = new QAction(withMnemonic(caption, used), menu);
    item->setObjectName(name);
    // The item shows the key that runs its command on its screen; the key itself is handled
    // by the window (createKeys), so it fires from the menu only while the menu is open.
    if (const QString key = keyForCommand(command); !key.isEmpty()) {
        item->setShortcut(QKeySequence(key));
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    // The current state is copied once here because the changed signal reports later changes only.
    // The status tip is not in the handler below, so a later change to it would not reach the
    // item.
    item->setStatusTip(target->statusTip());
    item->setIcon(target->icon());
    item->setEnabled(target->isEnabled());
    connect(target, &QAction::changed, item, [item, target] {
        item->setIcon(target->icon());
        item->setEnabled(target->isEnabled());
    });
    // Triggering the command, not its handler, keeps one path for menus, links and keys, and a
    // disabled command ignores the trigger.
    connect(item, &QAction::triggered, target, [target] { target->trigger(); });
    menu->addAction(item);
    return item;
}

// A row with an empty command is a separator. Any other row must name an existing command, or the
// look-up in addMenuItem ends the program.
void TformMain::addMenuRows(QMenu* menu, const QString& itemPrefix, const QList<MenuRow>& rows)
{
    for (const MenuRow& row : rows) {
        if (row.command.isEmpty())
            menu->addSeparator();
        else
            addMenuItem(menu, menuItemName(itemPrefix, row.command), row.caption, row.command);
    }
}

void TformMain::createMenus()
{
    QMenuBar* bar = menuBar();
    makeMenuBarKeyboardReachable(this, bar);
    // The title letters of the bar are tracked apart from those in m_mnemonics, which are kept per
    // menu, so a title and an item may share a letter.
    QString barMnemonics;
    auto addMenu = [&](const QString& name, const QString& title) {
        QMenu* m = bar->addMenu(withMnemonic(title, barMnemonics));
        m->setObjectName(name);
        m->menuAction()->setObjectName(name + QStringLiteral("_Bar"));
        m_menus.insert(name, m);
        return m;
    };
    for (const MenuSpec& spec : menuTable())
        addMenuRows(addMenu(spec.name, spec.title), spec.itemPrefix, spec.rows);

    QMenu* view = addMenu(QStringLiteral("menuView"), tr("View"));
    auto* show = view->addAction(withMnemonic(tr("Show menu panel"), m_mnemonics[view]));
    show->setObjectName(QStringLiteral("menuView_Show"));
    auto* hide = view->addAction(withMnemonic(tr("Hide menu panel"), m_mnemonics[view]));
    hide->setObjectName(QStringLiteral("menuView_Hide"));
    // An action group is exclusive by default, so the two items behave as a pair of radio buttons.
    auto* panelGroup = new QActionGroup(view);
    for (QAction* a : {show, hide}) {
        a->setCheckable(true);
        panelGroup->addAction(a);
    }
    show->setChecked(true);
    connect(show, &QAction::triggered, this, [this] { setMenuPanelShown(true); });
    connect(hide, &QAction::triggered, this, [this] { setMenuPanelShown(false); });
    view->addSeparator();
    const auto& sizes = windowSizeItems();
    for (int i = 0; i < sizes.size(); ++i) {
        QAction* a = view->addAction(withMnemonic(sizes[i].caption, m_mnemonics[view]));
        a->setObjectName(QStringLiteral("menuView_%1").arg(sizes[i].width));
        // The index is captured by value and used again on the same table in applyWindowSizeItem,
        // so it must keep pointing at the same row. An item of width 1024 would be named
        // menuView_1024.
        connect(a, &QAction::triggered, this, [this, i] { applyWindowSizeItem(i); });
    }

    QMenu* help = addMenu(QStringLiteral("menuHelp"), tr("Help"));
    QAction* manual = help->addAction(withMnemonic(tr("User manual"), m_mnemonics[help]));
    manual->setObjectName(QStringLiteral("menuHelp_Manual"));
    // This item has no command behind it, so it calls runCommand itself to get the same error
    // report and count.
    connect(manual, &QAction::triggered, this, [this] { runCommand([this] { ShowUserManual(UserManualFileName); }); });
    QAction* topics =
        help->addAction(m_pictureList.icon(Picture::Topics), withMnemonic(tr("Help topics"), m_mnemonics[help]));
    topics->setObjectName(QStringLiteral("menuHelp_Topics"));
    connect(topics, &QAction::triggered, this, [this] { showHelp(QStringLiteral("IDH_ContentList")); });
    QAction* web =
        help->addAction(m_pictureList.icon(Picture::Web), withMnemonic(tr("Tarvane on the Web"), m_mnemonics[help]));
    web->setObjectName(QStringLiteral("menuHelp_Web"));
    connect(web, &QAction::triggered, this, [this] {
        const QUrl url(m_options.makerUrl);
        openUrl(url);
    });
    help->addSeparator();
    QAction* about = help->addAction(withMnemonic(tr("About..."), m_mnemonics[help]));
    about->setObjectName(QStringLiteral("menuHelp_About"));
    connect(about, &QAction::triggered, this, [this] { m_about->run(); });
}

void TformMain::createKeys()
{
    // The page is asked for through a function, so that a key can act on the page on show when it
    // is pressed, not the one at start-up.
    createScreenKeys(
        this, [this] { return m_pages->currentIndex(); }, [this](const QString& name) { return command(name); });
}

void TformMain::bindPopup(QWidget* widget, QMenu* popup)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list or text view reports the point in its viewport, below the header.
    auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* origin = scrolled ? scrolled->viewport() : widget;
    connect(widget, &QWidget::customContextMenuRequested, popup,
            [origin, popup](const QPoint& at) { popup->popup(origin->mapToGlobal(at)); });
}

// Controls are searched for below the page stack only. A name in the table without a matching
// control ends the program at start-up instead of leaving a list without its menu.
void TformMain::createPopups()
{
    for (const PopupSpec& spec : popupTable()) {
        auto* m = new QMenu(this);
        m->setObjectName(spec.name);
        addMenuRows(m, spec.itemPrefix, spec.rows);
        m_popups.insert(spec.name, m);
        for (const QString& control : spec.controls) {
            QWidget* widget = m_pages->findChild<QWidget*>(control);
            if (!widget)
                qFatal("No control is named %s", qPrintable(control));
            bindPopup(widget, m);
        }
    }
}

// ---- link panels

void TformMain::CreatePanel()
{
    m_panelManager = new TLinkPanelManager(m_sideBar, this);
    for (const PanelSpec& spec : panelTable()) {
        auto* panel = new TLinkPanel(m_sideBar);
        panel->setObjectName(spec.name);
        panel->Images = &m_pictureList;
        panel->setLook(spec.look);
        QList<QAction*> commands;
        for (const QString& name : spec.commands)
            commands.append(command(name));
        panel->AddLinks(commands);
        // One panel object is registered under each of its screens; no copies are made, so a
        // change to the panel shows on all of them.
        for (const QString& screen : spec.screens)
            m_panelManager->AddPanel(screen, panel);
    }
}

// ---- modes

void TformMain::setMode(const QString& modeName)
{
    // The mode is recorded even when it has no screen of its own. Each part of a screen is
    // optional, and a part left out keeps what the previous mode showed: a mode that gives only a
    // title changes only the title text.
    m_state.CurrentMode = modeName;
    const auto screen = modeScreen(modeName);
    if (!screen)
        return;
    if (screen->panels)
        m_panelManager->ShowPanels(*screen->panels);
    if (screen->page)
        m_pages->setCurrentIndex(*screen->page);
    if (screen->title)
        m_modeTitle->setText(*screen->title);
    if (screen->topBar)
        m_top->setVisible(*screen->topBar);
    if (screen->bottomBar)
        m_bottom->setVisible(*screen->bottomBar);
    // Only the menus listed in ModeMenus are shown or hidden here, so View and Help are affected
    // only if listed. Each listed name must be in m_menus, as the look-up is used without a null
    // check.
    if (screen->menus)
        for (const QString& name : ModeMenus)
            m_menus.value(name)->menuAction()->setVisible(screen->menus->contains(name));
    const bool home = screen->page && *screen->page == Page::Home;
    if (home)
        putHomeLinksAfterSideBar();
    // A window that is not on screen, as after startHidden, has no focus to move.
    if (!isVisible())
        return;
    // The page left may have held the focus: it then rests on a page that takes no keys. Back
    // home, it goes where the program starts it, on the side bar, not on the next thing after
    // the page left (a heading of the home page).
    if (home && !m_sideBar->isAncestorOf(focusWidget()))
        if (QWidget* first = firstSideBarStop())
            first->setFocus(Qt::OtherFocusReason);
    keepFocusVisible(this);
}

// The focus chain is a ring, so the walk ends when it comes back to the window. The result is null
// when the side bar is hidden, since none of its links is visible then.
QWidget* TformMain::firstSideBarStop() const
{
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (m_sideBar->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// The side bar's links are made when first shown, after the pages: without this the headings of
// the home page would come first in Tab order, and the program would start on them.
void TformMain::putHomeLinksAfterSideBar()
{
    if (m_homeLinksOrdered)
        return;
    QWidget* last = nullptr;
    // The last match wins, which gives the final link in Tab order. isVisibleTo is used because
    // isVisible would be false for every link while the window itself is not shown.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (qobject_cast<TLink*>(w) && m_sideBar->isAncestorOf(w) && w->isVisibleTo(this))
            last = w;
    if (!last)
        return; // not laid out yet
    for (TLink* heading : m_pages->widget(Page::Home)->findChildren<TLink*>()) {
        // Each heading is placed after the one before it: with last link L and headings A and B,
        // the order becomes L, A, B.
        QWidget::setTabOrder(last, heading);
        last = heading;
    }
    // Set only after the links were found, so a call that came too early is repeated the next time
    // the home page is shown.
    m_homeLinksOrdered = true;
}

// ---- shell commands

void TformMain::connectShellCommands()
{
    for (const auto& [command, topic] : helpTopicTable()) {
        // The lambda keeps its own copy of the topic instead of referring to the loop's variable.
        const QString t = topic;
        onCommand(command, [this, t] { showHelp(t); });
    }
    onCommand(QStringLiteral("actMain_Exit"), [this] {
        // Exit itself runs as a command, so the depth is 1 when quit() closes the window.
        // closeEvent still lets it through, because it waits only when commands are also held.
        if (dialogs().confirm(QStringLiteral("The program will exit. Do you want to proceed?")))
            quit();
    });

    // The bottom bar acts only on the mail-agents screen.
    connect(m_complete, &QPushButton::clicked, this, [this] {
        // The button stays enabled during a hold, but trigger() does nothing on a disabled
        // command, so the click has no effect then.
        if (m_state.CurrentMode == Mode::MailServers)
            command(QStringLiteral("actMailing_Complete"))->trigger();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_state.CurrentMode == Mode::MailServers)
            command(QStringLiteral("actMailing_Cancel"))->trigger();
    });
}

void TformMain::showHelp(const QString& topicId)
{
    if (m_options.openHelp) {
        m_options.openHelp(m_state.HelpFilePath, topicId);
        return;
    }
    // The help window is made on first use and then kept for later topics.
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow;
    m_helpWindow->openTopic(m_state.HelpFilePath, topicId);
}

// The help pages and the manual are installed apart from the stores.
QString TformMain::helpFolder() const
{
    const QString folder = m_options.helpFolder.isEmpty() ? m_state.AppFolder : m_options.helpFolder;
    // The result ends in exactly one added slash if none was there: /opt/help becomes /opt/help/,
    // and /opt/help/ stays as it is.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool TformMain::openUrl(const QUrl& url)
{
    return m_options.openUrl ? m_options.openUrl(url) : QDesktopServices::openUrl(url);
}

void TformMain::ShowUserManual(const QString& fileName)
{
    // Only the file name is lower-cased, not the folder: UserManual.htm is looked for as
    // usermanual.htm. On a case-sensitive file system the installed file must have that spelling.
    const QString path = JoinPath(helpFolder(), fileName.toLower());
    if (QFile::exists(path)) {
        const QUrl url = QUrl::fromLocalFile(path);
        openUrl(url);
        return;
    }
    dialogs().refuse(QStringLiteral("User Manual has not been found. Please download it from our "
                                    "website and install on your computer."));
}

QSize TformMain::screenSize() const
{
    if (m_options.screenSize)
        return m_options.screenSize();
    // Falls back from the window's own screen to the primary one, and to 1024 by 768 when there is
    // no screen at all.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

void TformMain::applyWindowSizeItem(int itemIndex)
{
    const QRect place = placeWindowSize(windowSizeItems().at(itemIndex), screenSize(), MainWindowMinimum);
    m_frame->setOuterSize(place.size());
    move(place.topLeft()); // the frame's corner
    update();
}

void TformMain::setMenuPanelShown(bool shown)
{
    m_sideBar->setVisible(shown);
    if (QMenu* view = menu(QStringLiteral("menuView"))) {
        // setChecked does not emit triggered, so updating the items does not call this method
        // again. This keeps them right when the panel is switched from code and not from the menu.
        view->findChild<QAction*>(QStringLiteral("menuView_Show"))->setChecked(shown);
        view->findChild<QAction*>(QStringLiteral("menuView_Hide"))->setChecked(!shown);
    }
}

// ---- start and close

void TformMain::showEvent(QShowEvent* event)
{
    if (!m_startedUp) {
        // Set before FormShow, so a further show event during start-up cannot run it a second
        // time.
        m_startedUp = true;
        FormShow();
    }
    // Kept apart from m_startedUp: after startHidden the start-up is done, but the frame can be
    // watched only from the first real show.
    if (!m_frameWatched) {
        m_frameWatched = true;
        m_frame->watchFrame();
    }
    QMainWindow::showEvent(event);
}

void TformMain::startHidden()
{
    if (m_startedUp)
        return;
    m_startedUp = true;
    FormShow();
}

// The stores are loaded before the size is applied, because the size comes from the settings list.
// The signal is last, so its receivers find both ready.
void TformMain::FormShow()
{
    if (m_splash) {
        m_splash->close();
        m_splash->deleteLater();
    }
    m_state.HelpFilePath = JoinPath(helpFolder(), HelpFileName);
    setMode(Mode::Main);
    loadStores();
    applyStoredSize();
    emit storesLoaded();
}

// Each list is emptied before its load, and each load runs as its own command. If one store fails,
// its error is reported and the next is still loaded.
void TformMain::loadStores()
{
    RunState& s = m_state;
    s.SettingsList.clear();
    runCommand([&] { LoadStore(s.SettingsPath, s.SettingsList); });
    s.SourceList.clear();
    runCommand([&] { LoadStore(s.SourceListPath, s.SourceList); });
    ClearPOP3Host(s.CurrentHost);
    // Triggered only after the source list is loaded. It goes through the action, so it has no
    // effect if that command is disabled.
    command(QStringLiteral("actCheckPOP3List"))->trigger();
    s.SourceIndex = -1;
    s.TagHistoryList.clear();
    runCommand([&] { LoadStore(s.TagHistoryPath, s.TagHistoryList); });
    s.TaggedList.clear();
    s.PermittedList.clear();
    s.SpamList.clear();
    s.HoldList.clear();
    s.SecureList.clear();
}

void TformMain::applyStoredSize()
{
    // The minimum size stands unless the reader replaces it, so a settings list without a stored
    // size still gives a usable window.
    QSize outer = MainWindowMinimum; // as designed
    runCommand([this, &outer] { readStoredWindowSize(m_state.SettingsList, outer); });
    m_frame->setOuterSize(outer);
    m_frame->centre();
}

void TformMain::closeEvent(QCloseEvent* event)
{
    // The work under way keeps the thread; closing would end it half done.
    if (m_held && m_commandDepth > 0) {
        m_closeAfterCommand = true;
        event->ignore();
        return;
    }
    // The outer size, frame included, is stored, matching what applyStoredSize hands to
    // setOuterSize. This happens before the tray branch, so hiding saves the settings too. A
    // failed save is reported and the close goes on.
    storeWindowSize(m_state.SettingsList, frameGeometry().size());
    runCommand([this] { SaveStore(m_state.SettingsPath, m_state.SettingsList); });
    if (m_closeToTray && !m_quitting) {
        // Ignoring the event keeps the window alive while it is hidden, so the same object can be
        // shown again from the tray.
        event->ignore();
        hide();
        m_closeToTray();
        return;
    }
    m_about->hide();
    m_loading->hide();
    // The help window has no parent and would otherwise stay open after the main window, keeping
    // the program running.
    if (m_helpWindow)
        m_helpWindow->close();
    QMainWindow::closeEvent(event);
    // With the tray on, the program does not end with its last window: it ends here.
    if (m_closeToTray)
        QCoreApplication::quit();
}
