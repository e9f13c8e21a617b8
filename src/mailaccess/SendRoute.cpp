/*
 * Turns the flat settings list into the send route, the SMTP server and its pinned certificate,
 * and writes them back under the same keys. StoredSmtpServer() fills gaps with defaults but judges
 * nothing; SmtpServerProblem() is the separate test of whether the result can be used. The
 * password goes through PasswordVault in both directions. The certificate is kept apart from
 * SmtpServer, as the base64 of its DER bytes.
 */
#include "SendRoute.h"

#include "platform/PasswordVault.h"
#include "records/Settings.h"

#include <QHostAddress>

namespace {

// The bound 0x20 takes in the space as well as the control characters. The callers trim first, so
// only blanks inside the text count.
bool hasBlankOrControl(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

QString SmtpEncryptionCaption(MailEncryption encryption)
{
    switch (encryption) {
    case MailEncryption::StartTls:
        return QStringLiteral("STARTTLS");
    case MailEncryption::Tls:
        return QStringLiteral("TLS on connect");
    case MailEncryption::None:
        break;
    }
    return QStringLiteral("None (a server on this computer only)");
}

MailEncryption DefaultSmtpEncryption(int port)
{
    return port == SmtpImplicitTlsPort ? MailEncryption::Tls : MailEncryption::StartTls;
}

bool IsLoopbackHost(const QString& host)
{
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    // Brackets as in "[::1]" are removed because QHostAddress parses only the bare address. A name
    // that is no address gives a null one and is not looked up, so the answer is false.
    const QHostAddress address(h.startsWith(u'[') && h.endsWith(u']') ? h.mid(1, h.size() - 2) : h);
    return !address.isNull() && address.isLoopback();
}

bool SendsThroughSmtp(const QStringList& settings)
{
    return SettingOrDefault(settings, SettingKeys::SendRoute).trimmed().toLower() == RouteSmtp;
}

void SetSendsThroughSmtp(QStringList& settings, bool smtp)
{
    // No key means sendmail, as before there was a choice.
    SetSetting(settings, SettingKeys::SendRoute, smtp ? RouteSmtp : QString());
}

SmtpServer StoredSmtpServer(const QStringList& settings)
{
    SmtpServer server;
    server.host = GetSetting(settings, SettingKeys::SmtpHost).trimmed();
    bool ok = false;
    const int port = GetSetting(settings, SettingKeys::SmtpPort).trimmed().toInt(&ok);
    // Only text that is not a number falls back to the default port. A number such as 70000 is
    // kept, so that SmtpServerProblem() can name it.
    server.port = ok ? port : SmtpSubmissionPort;
    // This needs the port settled first: without a known security word, 465 gives TLS on connect
    // and any other port STARTTLS.
    server.encryption = MailEncryptionFromWord(GetSetting(settings, SettingKeys::SmtpSecurity))
                            .value_or(DefaultSmtpEncryption(server.port));
    server.login = GetSetting(settings, SettingKeys::SmtpLogin);
    server.password =
        PasswordVault::unprotect(GetSetting(settings, SettingKeys::SmtpPassword), &server.passwordProblem);
    server.from = GetSetting(settings, SettingKeys::SmtpFrom).trimmed();
    return server;
}

void StoreSmtpServer(QStringList& settings, const SmtpServer& server)
{
    SetSetting(settings, SettingKeys::SmtpHost, server.host.trimmed());
    SetSetting(settings, SettingKeys::SmtpPort, QString::number(server.port));
    SetSetting(settings, SettingKeys::SmtpSecurity, MailEncryptionWord(server.encryption));
    SetSetting(settings, SettingKeys::SmtpLogin, server.login);
    SetSetting(settings, SettingKeys::SmtpPassword, PasswordVault::protect(server.password));
    SetSetting(settings, SettingKeys::SmtpFrom, server.from.trimmed());
}

// Returns the first problem found, in the order host, port, sender, login, encryption.
QString SmtpServerProblem(const SmtpServer& server)
{
    if (server.host.trimmed().isEmpty())
        return QStringLiteral("No SMTP server host has been entered.");
    if (hasBlankOrControl(server.host.trimmed()))
        return QStringLiteral("The SMTP server host \"%1\" is not a host name.").arg(server.host.trimmed());
    if (server.port < 1 || server.port > 65535)
        return QStringLiteral("The SMTP server port %1 is not a port number (1 to 65535).").arg(server.port);
    const QString from = server.from.trimmed();
    if (from.isEmpty())
        return QStringLiteral("No sender address has been entered for the SMTP server.");
    if (hasBlankOrControl(from) || from.count(u'@') != 1 || from.startsWith(u'@') || from.endsWith(u'@')
        || from.contains(u'<') || from.contains(u'>'))
        return QStringLiteral("The sender address \"%1\" is not one plain address.").arg(from);
    // An empty login means no authentication, so a password is needed only with one.
    if (!server.login.isEmpty() && server.password.isEmpty())
        return QStringLiteral("No password has been entered for the SMTP login \"%1\".").arg(server.login);
    if (server.encryption == MailEncryption::None && !IsLoopbackHost(server.host))
        return QStringLiteral("Mail can be sent without encryption only to a server on this computer; "
                              "\"%1\" needs STARTTLS or TLS on connect.")
            .arg(server.host.trimmed());
    return {};
}

QSslCertificate SmtpPinnedCertificate(const QStringList& settings)
{
    const QByteArray stored = GetSetting(settings, SettingKeys::SmtpPinnedCert).toLatin1();
    if (stored.isEmpty())
        return QSslCertificate();
    // Decoding stops at the first bad character, and a damaged value then gives a null
    // certificate. JudgeCertificate() takes that as no pin, so it excuses no error.
    const auto der = QByteArray::fromBase64Encoding(stored, QByteArray::AbortOnBase64DecodingErrors);
    return der ? QSslCertificate(*der, QSsl::Der) : QSslCertificate();
}

void SetSmtpPinnedCertificate(QStringList& settings, const QSslCertificate& certificate)
{
    SetSetting(settings, SettingKeys::SmtpPinnedCert,
               certificate.isNull() ? QString() : QString::fromLatin1(certificate.toDer().toBase64()));
}
