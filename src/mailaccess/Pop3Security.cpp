#include "Pop3Security.h"

#include "Pop3Connection.h"

#include <algorithm>

namespace {

const QString WordTls = QStringLiteral("tls");
const QString WordStartTls = QStringLiteral("starttls");
const QString WordNone = QStringLiteral("none");

} // namespace

QString Pop3EncryptionWord(Pop3Encryption encryption)
{
    switch (encryption) {
    case Pop3Encryption::Tls:
        return WordTls;
    case Pop3Encryption::StartTls:
        return WordStartTls;
    case Pop3Encryption::None:
        break;
    }
    return WordNone;
}

std::optional<Pop3Encryption> Pop3EncryptionFromWord(const QString& word)
{
    for (Pop3Encryption encryption : {Pop3Encryption::Tls, Pop3Encryption::StartTls, Pop3Encryption::None})
        if (word == Pop3EncryptionWord(encryption))
            return encryption;
    return std::nullopt;
}

QString Pop3EncryptionCaption(Pop3Encryption encryption)
{
    switch (encryption) {
    case Pop3Encryption::Tls:
        return QStringLiteral("TLS on connect");
    case Pop3Encryption::StartTls:
        return QStringLiteral("STLS");
    case Pop3Encryption::None:
        break;
    }
    return QStringLiteral("None: send the password unencrypted");
}

Pop3Encryption DefaultPop3Encryption(int port)
{
    return port == Pop3Limits::ImplicitTlsPort ? Pop3Encryption::Tls : Pop3Encryption::StartTls;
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
