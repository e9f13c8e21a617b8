#pragma once
// How the local mail agents' messages leave this computer: through the sendmail program, or
// through an SMTP submission server. The server is kept in generalset.vdb under keys of its
// own (SettingKeys::SendRoute, Smtp...), so the file stays readable by code that knows none of them.
#include "mailaccess/MailEncryption.h"
#include "records/SettingKeys.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <optional>

// The word of SettingKeys::SendRoute that sends through the server.
inline const QString RouteSmtp = QStringLiteral("smtp");

inline constexpr int SmtpSubmissionPort = SettingKeys::SmtpPort.defaultNumber();
inline constexpr int SmtpImplicitTlsPort = 465;

// As the user sees it: "STARTTLS", "TLS on connect", "None (a server on this computer only)".
QString SmtpEncryptionCaption(MailEncryption encryption);
// TLS on connect for port 465, STARTTLS otherwise.
MailEncryption DefaultSmtpEncryption(int port);

// "localhost" or an address of this computer's loopback range.
bool IsLoopbackHost(const QString& host);

// The SMTP server as the user set it up.
struct SmtpServer
{
    QString host;
    int port = SmtpSubmissionPort;
    MailEncryption encryption = MailEncryption::StartTls;
    QString login;
    QString password;        // plain; stored protected
    QString from;            // the sender's address the messages carry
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
