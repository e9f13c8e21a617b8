/*
 * Turns a certificate into the strings that the certificate dialog shows. It describes only the
 * certificate itself: source, changed and problems keep their initial values for the caller to
 * fill.
 */
#include "mailaccess/CertificateView.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

QString distinguishedName(const QSslCertificate& certificate, bool issuer)
{
    using Info = QSslCertificate::SubjectInfo;
    // The order here is the order shown, whatever the order inside the certificate.
    const std::pair<Info, const char*> parts[] = {
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"},
        {QSslCertificate::CountryName, "C"},
    };
    QStringList fields;
    for (const auto& [info, name] : parts) {
        const QStringList values = issuer ? certificate.issuerInfo(info) : certificate.subjectInfo(info);
        // An attribute may occur more than once and each value gets its own entry, as in "CN=a,
        // OU=x, OU=y"; an absent one adds nothing.
        for (const QString& value : values)
            fields << QLatin1String(name) + QLatin1Char('=') + value;
    }
    return fields.join(QStringLiteral(", "));
}

QString utc(const QDateTime& time)
{
    // Converted first, so that the fixed word UTC is true of the time shown.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss 'UTC'"));
}

} // namespace

CertificateView DescribeCertificate(const QSslCertificate& certificate)
{
    CertificateView view;
    view.subject = distinguishedName(certificate, false);
    view.issuer = distinguishedName(certificate, true);
    const auto alternatives = certificate.subjectAlternativeNames();
    // The map goes from kind of name to name; its iterators yield the names, so the kind is
    // dropped.
    QStringList names(alternatives.cbegin(), alternatives.cend());
    view.names = names.join(QStringLiteral(", "));
    view.validFrom = utc(certificate.effectiveDate());
    view.validUntil = utc(certificate.expiryDate());
    // The bytes 0a ff would read "0A:FF"; the 32 bytes of a SHA-256 digest give 95 characters.
    view.fingerprint = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    return view;
}
