#pragma once
#include "records/RunState.h"
#include "shell/MenuTables.h"
#include "shell/ui/PictureList.h"

#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTreeView;
class OuterFrame;
class TLinkPanel;
class TLinkPanelManager;
class TProgressForm;
class TfrmMsgBox;
class TformAbout;
class TformLoading;
class TformSplash;
class ShellDialogs;
class UserDialogs;
class HelpWindow;
class MainScreen;
class Screen;
class CheckScheduler;
class DesktopNotifications;
class TrayIcon;

// What the main window is given from outside; tests replace the parts that reach the desktop.
struct MainOptions
{
    QString programFolder;             // AppFolder; the stores live here
    QString helpFolder;                // the help pages and manual; empty: programFolder
    int splashPauseMs = 1500;          // how long the splash stays up before the window opens
    QString makerUrl;                  // the maker's page (a build setting)
    std::function<QSize()> screenSize; // default: the primary screen
    std::function<void(const QString& file, const QString& topic)> openHelp; // default: help window
    std::function<bool(const QUrl&)> openUrl;                                // default: the desktop's browser
    UserDialogs* dialogs = nullptr;      // default: the shell's own message box and loading window
    bool startInTray = false;            // start in the tray, window closed (where there is a tray)
    std::function<bool()> trayAvailable; // default: whether the desktop has a tray now
};

// The main window: owns the state of the run, every command (a QAction by objectName), the
// side bar of link panels, the work-area pages and the menus.
class TformMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformMain(const MainOptions& options, QWidget* parent = nullptr);
    ~TformMain() override;

    RunState& state() { return m_state; }
    UserDialogs& dialogs();
    // The one way screens' commands change the window (modes, captions, enabled links).
    Screen& mainScreen();
    ShellDialogs& shellDialogs() { return *m_shellDialogs; }
    QAction* action(const QString& objectName) const; // null for a name that is no command
    // The action of a command the tables name; a name that is no command is a fault of the
    // wiring and ends the program, in every build, at its first start.
    QAction* command(const QString& objectName) const;
    QList<QAction*> commands() const;
    QWidget* page(int index) const;
    QStackedWidget* pageWorkArea() const { return m_pages; }
    QMenu* menu(const QString& objectName) const;
    QMenu* popup(const QString& objectName) const;
    // Sets CurrentMode and the screen of the mode (panels, page, title, bars, menus).
    void setMode(const QString& modeName);
    TLinkPanelManager& panelManager() { return *m_panelManager; }
    const PictureList& pictures() const { return m_pictureList; }
    TProgressForm* progressForm() const { return m_progressForm; }
    TfrmMsgBox* msgBox() const { return m_msgBox; }
    TformAbout* aboutWindow() const { return m_about; }
    TformLoading* loadingWindow() const { return m_loading; }
    QWidget* sideBar() const { return m_sideBar; }

    // Runs a command under the generic error report: a failure ends the command and shows one
    // error dialog with its reason; the program runs on.
    void runCommand(const std::function<void()>& command);
    // The generic error report: one error dialog with the reason.
    void reportError(const QString& reason);
    // Connects an action's trigger to handler, run under the generic error report.
    void onCommand(const QString& actionName, const std::function<void()>& handler);
    // Whether onCommand gave the command a handler.
    bool isWired(const QString& actionName) const { return m_wired.contains(actionName); }
    // Holds back every command while a mail operation waits, and releases them after.
    void setCommandsHeld(bool held);
    bool commandsHeld() const { return m_held; }

    // DisableLinks adds 500 to a picture number below 500 (its pictures vanish), then disables;
    // EnableLinks undoes both.
    void EnableLinks(const QList<QAction*>& commands);
    void DisableLinks(const QList<QAction*>& commands);
    void ShowUserManual(const QString& fileName);
    // Hands url to the desktop (or to what the options put in its place).
    bool openUrl(const QUrl& url);
    QString helpFolder() const;
    void showHelp(const QString& topicId);
    void applyWindowSizeItem(int itemIndex);
    void setMenuPanelShown(bool shown);

    // Background work (the quiet check): runs as a command does, so a close waits for it, but
    // held commands show no busy cursor and a failure comes back instead of being shown.
    std::optional<QString> runQuietWork(const std::function<void()>& work);
    // A command of the user runs or waits.
    bool commandRunning() const { return m_commandDepth > 0 || m_held; }

    bool trayAvailable() const;
    // The check on a schedule, the notifications of new mail and the tray icon (null without a tray).
    CheckScheduler& scheduler() { return *m_scheduler; }
    DesktopNotifications& notifications() { return *m_notifications; }
    TrayIcon* tray() const { return m_tray; }
    // With the tray on, closing the window saves what the close step saves and hides the
    // window; onHidden runs then. Exit and quit() end the program.
    void setCloseToTray(std::function<void()> onHidden) { m_closeToTray = std::move(onHidden); }
    // The close step, then the end of the program, with the tray on or not.
    void quit();
    bool quitting() const { return m_quitting; }
    // The show step's start-up without showing the window: the program starts in the tray.
    void startHidden();

    // The splash window to close when the show step runs.
    void setSplash(QWidget* splash) { m_splash = splash; }
    bool startedUp() const { return m_startedUp; }

signals:
    // The show step has loaded the stores: the settings can be read.
    void storesLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs work counted as a command (a close waits for it); its failure comes back.
    std::optional<QString> runCounted(const std::function<void()>& work);
    void closeIfAskedMeanwhile();
    void createActions();
    void createWorkArea();
    void createPages();
    void createMenus();
    void createPopups();
    // The usual keys: each runs the command of the page on show (keyTable), and F10.
    void createKeys();
    void CreatePanel();
    void connectShellCommands();
    void FormShow();
    void loadStores();
    void applyStoredSize();
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QString& command);
    void addMenuRows(QMenu* menu, const QString& itemPrefix, const QList<MenuRow>& rows);
    void bindPopup(QWidget* widget, QMenu* popup);
    void putHomeLinksAfterSideBar();
    QWidget* firstSideBarStop() const;
    QSize screenSize() const;

    MainOptions m_options;
    RunState m_state;
    PictureList m_pictureList;
    QHash<QString, QAction*> m_actions;
    QSet<QString> m_wired;
    QList<QAction*> m_commandOrder;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QMenu*> m_popups;
    QWidget* m_sideBar = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_bottom = nullptr;
    QLabel* m_modeTitle = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_complete = nullptr;
    QPushButton* m_cancel = nullptr;
    TLinkPanelManager* m_panelManager = nullptr;
    std::unique_ptr<ShellDialogs> m_shellDialogs;
    std::unique_ptr<MainScreen> m_screen;
    TfrmMsgBox* m_msgBox = nullptr;
    TformAbout* m_about = nullptr;
    TformLoading* m_loading = nullptr;
    TProgressForm* m_progressForm = nullptr;
    HelpWindow* m_helpWindow = nullptr;
    QPointer<QWidget> m_splash; // the splash window, closed by the show step
    QHash<QAction*, bool> m_enabledBeforeHold;
    bool m_held = false;
    QHash<QMenu*, QString> m_mnemonics; // the letters each menu has given out
    int m_commandDepth = 0;
    bool m_closeAfterCommand = false;
    OuterFrame* m_frame; // sizes by the outer size, the window manager's frame included
    bool m_startedUp = false;
    bool m_frameWatched = false;
    bool m_homeLinksOrdered = false;
    bool m_quietWork = false;
    bool m_quitting = false;
    std::function<void()> m_closeToTray;
    CheckScheduler* m_scheduler = nullptr;
    DesktopNotifications* m_notifications = nullptr;
    TrayIcon* m_tray = nullptr;
};
