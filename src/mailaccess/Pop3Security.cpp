#include "Pop3Security.h"

#include "Pop3Connection.h"

#include <algorithm>

QString Pop3EncryptionCaption(MailEncryption encryption)
{
    switch (encryption) {
    case MailEncryption::Tls:
        return QStringLiteral("TLS on connect");
    case MailEncryption::StartTls:
        return QStringLiteral("STLS");
    case MailEncryption::None:
        break;
    }
    return QStringLiteral("None: send the password unencrypted");
}

MailEncryption DefaultPop3Encryption(int port)
{
    return port == Pop3Limits::ImplicitTlsPort ? MailEncryption::Tls : MailEncryption::StartTls;
}

bool IsCoverableByException(QSslError::SslError error)
{
    switch (error) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    // The pin is the exact certificate, which only the holder of its key can present; the name
    // in it adds nothing to that, and home servers often carry a name other than the one typed.
    case QSslError::HostNameMismatch:
        return true;
    default:
        return false;
    }
}

CertificateRefusal::Kind JudgeCertificate(const QList<QSslError>& errors, const QSslCertificate& presented,
                                          const QSslCertificate& pinned)
{
    const bool coverable = std::all_of(errors.cbegin(), errors.cend(),
                                       [](const QSslError& error) { return IsCoverableByException(error.error()); });
    if (!coverable || presented.isNull())
        return CertificateRefusal::Invalid;
    if (pinned.isNull())
        return CertificateRefusal::Untrusted;
    return presented.toDer() == pinned.toDer() ? CertificateRefusal::None : CertificateRefusal::Changed;
}
