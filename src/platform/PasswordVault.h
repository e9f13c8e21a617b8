#pragma once
#include <QString>

// Protects POP3 passwords at rest under a per-user key in the user's configuration folder
// (mode 0600, made on first use). The protected form is ProtectedMarker and base64 text.
namespace PasswordVault {

inline const QString ProtectedMarker = QStringLiteral("qpw1:");

// The protected form of a plain password; empty stays empty.
QString protect(const QString& plain);
// The plain password of a stored field: text without the marker is returned unchanged; a
// protected text that cannot be opened (another user's file, a lost or damaged key) gives
// empty, and problem (when given) says what is wrong and where.
QString unprotect(const QString& stored, QString* problem = nullptr);
bool isProtected(const QString& stored);
// Where the key lives: quillet/password.key in the user's configuration folder.
QString keyPath();

} // namespace PasswordVault
