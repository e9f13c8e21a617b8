/*
 * Turns refused certificates from a mail check into questions for the user, and a yes into a
 * certificate stored for that one source. offer filters the failures by kind of refusal, and
 * offerOne takes each through the question, the certificate dialog and the settings store. Saying
 * no at either step leaves the settings as they were.
 */
#include "incoming/CertificateExceptions.h"

#include "incoming/IncomingTexts.h"
#include "mailaccess/ConnectionSettings.h"
#include "records/Store.h"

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
    // Passed on so that the dialog can tell a replaced certificate from one never trusted before.
    view.changed = changed;
    view.problems = failure.certificate.errors;
    if (m_certificates.showCertificate(view) == Box::AnswerCancel)
        return;

    // Reloaded first, as every command that changes a store does.
    LoadStore(m_state.SettingsPath, m_state.SettingsList);
    // Keyed by the source's id, since the shown name may be shared by two unnamed sources on one
    // host.
    SetPinnedCertificate(m_state.SettingsList, failure.sourceId, failure.certificate.certificate);
    SaveStore(m_state.SettingsPath, m_state.SettingsList);
    m_dialogs.inform(IncomingTexts::certificateTrusted(failure.source));
}
