#pragma once
// How the local mail agents' messages leave this computer: through the sendmail program, or
// through an SMTP submission server. The server is kept in generalset.vdb under keys of its
// own, so the file stays readable by code that knows none of them.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <optional>

namespace SendRouteKey {
inline const QString Route = QStringLiteral("SendRoute");            // "smtp"; anything else: sendmail
inline const QString SmtpHost = QStringLiteral("SmtpHost");
inline const QString SmtpPort = QStringLiteral("SmtpPort");
inline const QString SmtpSecurity = QStringLiteral("SmtpSecurity");  // "starttls", "tls" or "none"
inline const QString SmtpLogin = QStringLiteral("SmtpLogin");
inline const QString SmtpPassword = QStringLiteral("SmtpPassword");  // protected as POP3 passwords are
inline const QString SmtpFrom = QStringLiteral("SmtpFrom");          // the sender's address
inline const QString SmtpPinnedCert = QStringLiteral("SmtpPinnedCert"); // base64 DER, as for the sources
inline const QString RouteSmtp = QStringLiteral("smtp");
inline const QString RouteSendmail = QStringLiteral("sendmail");
} // namespace SendRouteKey

enum class SmtpEncryption { StartTls, Tls, None };

inline constexpr int SmtpSubmissionPort = 587;
inline constexpr int SmtpImplicitTlsPort = 465;

QString SmtpEncryptionWord(SmtpEncryption encryption);
std::optional<SmtpEncryption> SmtpEncryptionFromWord(const QString& word);
// As the user sees it: "STARTTLS", "TLS on connect", "None (a server on this computer only)".
QString SmtpEncryptionCaption(SmtpEncryption encryption);
// TLS on connect for port 465, STARTTLS otherwise.
SmtpEncryption DefaultSmtpEncryption(int port);

// "localhost" or an address of this computer's loopback range.
bool IsLoopbackHost(const QString& host);

// The SMTP server as the user set it up.
struct SmtpServer
{
    QString host;
    int port = SmtpSubmissionPort;
    SmtpEncryption encryption = SmtpEncryption::StartTls;
    QString login;
    QString password;       // plain; stored protected
    QString from;           // the sender's address the messages carry
    QString passwordProblem; // why a stored password could not be read; empty when it could
    bool operator==(const SmtpServer&) const = default;
};

bool SendsThroughSmtp(const QStringList& settings);
void SetSendsThroughSmtp(QStringList& settings, bool smtp);
SmtpServer StoredSmtpServer(const QStringList& settings);
void StoreSmtpServer(QStringList& settings, const SmtpServer& server);
// Why the server cannot be used as it stands (no host, a bad port or sender address, no
// encryption for a server elsewhere); empty when it can.
QString SmtpServerProblem(const SmtpServer& server);

QSslCertificate SmtpPinnedCertificate(const QStringList& settings);
void SetSmtpPinnedCertificate(QStringList& settings, const QSslCertificate& certificate);
