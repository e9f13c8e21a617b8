#pragma once
#include <QString>
#include <QStringList>

// Setting keys of generalset.vdb.
inline const QString KeyIniWidth = QStringLiteral("IniWidth");
inline const QString KeyIniHeight = QStringLiteral("IniHeight");
inline const QString KeyOutgoing = QStringLiteral("Outgoing");
inline const QString KeyPassword = QStringLiteral("Password");
// Where the local mail stores and the sendmail program are (Linux stand-ins for the agents).
inline const QString KeyMaildirPath = QStringLiteral("MaildirPath");
inline const QString KeyMailSpoolPath = QStringLiteral("MailSpoolPath");
inline const QString KeySendmailPath = QStringLiteral("SendmailPath");
// Connection security: a PEM file of private certificate authorities, and per POP3 source (the
// key followed by the source id) its encryption word and the base64 DER of its trusted certificate.
inline const QString KeyCaFile = QStringLiteral("CaFile");
inline const QString KeyPop3SecurityPrefix = QStringLiteral("Pop3Security.");
inline const QString KeyPop3PinnedCertPrefix = QStringLiteral("Pop3PinnedCert.");
// The tag web service: its base address and the user's account identifier there.
inline const QString KeyTagServiceUrl = QStringLiteral("TagServiceUrl");
inline const QString KeyAccountId = QStringLiteral("AccountId");
// The check in the background: every so many minutes (absent: off), and "yes" once the user
// was told that closing the window leaves Quillet running in the tray.
inline const QString KeyCheckEveryMinutes = QStringLiteral("CheckEveryMinutes");
inline const QString KeyTrayNoticeShown = QStringLiteral("TrayNoticeShown");

// The value of the first line whose key equals key without regard to case; empty if none.
QString GetSetting(const QStringList& settings, const QString& key);
// Replaces that first line (or appends one); an empty value removes it.
void SetSetting(QStringList& settings, const QString& key, const QString& value);

// A secure-list line: the address before the first FieldSeparator, the name after it.
QString SecureAddress(const QString& line);
QString SecureName(const QString& line);
QString MakeSecureLine(const QString& address, const QString& name);
