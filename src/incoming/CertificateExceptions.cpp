#include "incoming/CertificateExceptions.h"

#include "incoming/IncomingTexts.h"
#include "mailaccess/ConnectionSettings.h"
#include "records/Store.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

QString distinguishedName(const QSslCertificate& certificate, bool issuer)
{
    using Info = QSslCertificate::SubjectInfo;
    const std::pair<Info, const char*> parts[] = {
        {QSslCertificate::CommonName, "CN"},         {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"}, {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"}, {QSslCertificate::CountryName, "C"},
    };
    QStringList fields;
    for (const auto& [info, name] : parts) {
        const QStringList values = issuer ? certificate.issuerInfo(info) : certificate.subjectInfo(info);
        for (const QString& value : values)
            fields << QLatin1String(name) + QLatin1Char('=') + value;
    }
    return fields.join(QStringLiteral(", "));
}

QString utc(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss 'UTC'"));
}

} // namespace

CertificateView DescribeCertificate(const QSslCertificate& certificate)
{
    CertificateView view;
    view.subject = distinguishedName(certificate, false);
    view.issuer = distinguishedName(certificate, true);
    const auto alternatives = certificate.subjectAlternativeNames();
    QStringList names(alternatives.cbegin(), alternatives.cend());
    view.names = names.join(QStringLiteral(", "));
    view.validFrom = utc(certificate.effectiveDate());
    view.validUntil = utc(certificate.expiryDate());
    view.fingerprint = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    return view;
}

CertificateExceptions::CertificateExceptions(RunState& state, UserDialogs& dialogs, CertificateDialogs& certificates)
    : m_state(state), m_dialogs(dialogs), m_certificates(certificates)
{
}

void CertificateExceptions::offer(const QList<SourceFailure>& failures)
{
    for (const SourceFailure& failure : failures) {
        const CertificateRefusal::Kind kind = failure.certificate.kind;
        if (kind == CertificateRefusal::Untrusted || kind == CertificateRefusal::Changed)
            offerOne(failure);
    }
}

void CertificateExceptions::offerOne(const SourceFailure& failure)
{
    const bool changed = failure.certificate.kind == CertificateRefusal::Changed;
    const QString question = changed ? IncomingTexts::certificateChanged(failure.source)
                                     : IncomingTexts::certificateUntrusted(failure.source);
    if (!m_dialogs.confirm(question))
        return;
    CertificateView view = DescribeCertificate(failure.certificate.certificate);
    view.source = failure.source;
    view.changed = changed;
    view.problems = failure.certificate.errors;
    if (m_certificates.showCertificate(view) == Box::AnswerCancel)
        return;

    // Reloaded first, as every command that changes a store does.
    LoadStore(m_state.SettingsPath, m_state.SettingsList);
    SetPinnedCertificate(m_state.SettingsList, failure.sourceId, failure.certificate.certificate);
    SaveStore(m_state.SettingsPath, m_state.SettingsList);
    m_dialogs.inform(IncomingTexts::certificateTrusted(failure.source));
}
