#pragma once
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

// Names of the screen modes (held in RunState::CurrentMode).
namespace Mode {
inline const QString Main = QStringLiteral("main");
inline const QString MailServers = QStringLiteral("mail_servers");
inline const QString Clean = QStringLiteral("msg_clean");
inline const QString CleanList = QStringLiteral("msg_clean-list");
inline const QString CleanItem = QStringLiteral("msg_clean-item");
inline const QString Listed = QStringLiteral("msg_listed");
inline const QString ListedList = QStringLiteral("msg_listed-list");
inline const QString ListedItem = QStringLiteral("msg_listed-item");
inline const QString SpamList = QStringLiteral("msg_spam-list");
inline const QString SpamItem = QStringLiteral("msg_spam-item");
inline const QString ArcList = QStringLiteral("msg_arc-list");
inline const QString ArcItem = QStringLiteral("msg_arc-item");
inline const QString EmailList = QStringLiteral("msg_email-list");
inline const QString Receive = QStringLiteral("receive");
} // namespace Mode

// Screen names under which the link panels are registered.
namespace Screen {
inline const QString MainMenu = QStringLiteral("panMainMenu");
inline const QString SetupMailing = QStringLiteral("panSetupMailing");
inline const QString CheckClean = QStringLiteral("panCheckClean");
inline const QString CheckListed = QStringLiteral("panCheckListed");
inline const QString CheckSpam = QStringLiteral("panCheckSpam");
inline const QString DB = QStringLiteral("panDB");
inline const QString Email = QStringLiteral("panEmail");
} // namespace Screen

// Object names of the eight menus whose visibility follows the mode, in menu-bar order.
inline const QStringList ModeMenus = {
    QStringLiteral("menuCP"),       QStringLiteral("menuNewIn"), QStringLiteral("menuMsgClean"),
    QStringLiteral("menuMsgList"),  QStringLiteral("menuMsgSpam"), QStringLiteral("menuStore"),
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
