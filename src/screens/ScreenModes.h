#pragma once
// The names of the main window's screen modes: what a command enters through Screen::enterMode
// and what RunState::CurrentMode holds. What each mode shows is the shell's mode table
// (shell/ModeTable.h).
#include <QString>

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
