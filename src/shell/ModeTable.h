#pragma once
// The one mode table: what each screen mode of the main window shows. Commands enter a mode
// (screens/ScreenModes.h) through Screen::enterMode (screens/Screen.h); nothing else sets the
// panels, page, title, bars or menus of a mode.
//
// Adding a screen (see also screens/Screen.h):
//  1. a controller in its layer (settings/ or incoming/, Qt Core only) working on RunState and
//     talking to the user through UserDialogs and its layer's dialogs interface
//     (settings/SettingsDialogs.h: one call per dialog);
//  2. the widgets: its page and dialogs in <layer>/ui, the page added to the stack in
//     shell/ui/WorkPages.cpp under a Page number below, dialogs placed with placeDialog
//     (widgetkit/DialogPlacement.h) and implementing the dialogs interface;
//  3. its rows: the mode (its name in screens/ScreenModes.h, its row in modeTable() here), its
//     commands (shell/Commands.cpp), its link panel, menu and pop-up (shell/MenuTables.cpp),
//     its help topic (same file);
//  4. the wiring in shell/ui (as shell/ui/SettingsWiring.cpp): each action's trigger calls one
//     controller method.
#include "screens/ScreenModes.h"

#include <QString>
#include <QStringList>
#include <optional>

// Pages of the work area, by their index in the page stack. Index 6 is never shown.
namespace Page {
inline constexpr int Home = 0;
inline constexpr int MailSources = 1;
inline constexpr int TaggedList = 2;
inline constexpr int PermittedList = 3;
inline constexpr int SpamList = 4;
inline constexpr int TaggedMessage = 5;
inline constexpr int Unused = 6;
inline constexpr int HoldList = 7;
inline constexpr int SecureList = 8;
inline constexpr int PermittedMessage = 9;
inline constexpr int SpamMessage = 10;
inline constexpr int HoldMessage = 11;
inline constexpr int Count = 12;
} // namespace Page

// A page's objectName: "pgWorkArea01" for page 0.
inline QString pageObjectName(int index)
{
    return QStringLiteral("pgWorkArea%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// Screen names under which the link panels are registered.
namespace Panels {
inline const QString MainMenu = QStringLiteral("panMainMenu");
inline const QString SetupMailing = QStringLiteral("panSetupMailing");
inline const QString CheckClean = QStringLiteral("panCheckClean");
inline const QString CheckListed = QStringLiteral("panCheckListed");
inline const QString CheckSpam = QStringLiteral("panCheckSpam");
inline const QString DB = QStringLiteral("panDB");
inline const QString Email = QStringLiteral("panEmail");
} // namespace Panels

// Object names of the eight menus whose visibility follows the mode, in menu-bar order.
inline const QStringList ModeMenus = {QStringLiteral("menuCP"),       QStringLiteral("menuNewIn"),
                                      QStringLiteral("menuMsgClean"), QStringLiteral("menuMsgList"),
                                      QStringLiteral("menuMsgSpam"),  QStringLiteral("menuStore"),
                                      QStringLiteral("menuPOP3"),     QStringLiteral("menuEmails")};

// What a mode sets; an empty optional leaves that part of the screen as it was.
struct ModeScreen
{
    QString mode;
    std::optional<QString> panels;
    std::optional<int> page;
    std::optional<QString> title;
    std::optional<bool> topBar;
    std::optional<bool> bottomBar;
    std::optional<QStringList> menus; // visible ones among ModeMenus
};

// The screen of a mode; nullopt for a name that is no mode. A name entered in two ways (the
// spam and hold lists) gives its entry row: the list command only re-applies what is on show.
std::optional<ModeScreen> modeScreen(const QString& mode);
const QList<ModeScreen>& modeTable();
