#pragma once
#include "incoming/CertificateDialogs.h"
#include "incoming/MailCheck.h"
#include "records/RunState.h"
#include "screens/UserDialogs.h"

// After the report of a check: for each source whose certificate was refused only for its
// trust, offers to look at the certificate and to trust exactly it for that source (kept in
// generalset.vdb). A certificate with other faults (expired, revoked, ...) is never offered.
class CertificateExceptions
{
public:
    CertificateExceptions(RunState& state, UserDialogs& dialogs, CertificateDialogs& certificates);

    void offer(const QList<SourceFailure>& failures);

private:
    void offerOne(const SourceFailure& failure);

    RunState& m_state;
    UserDialogs& m_dialogs;
    CertificateDialogs& m_certificates;
};
