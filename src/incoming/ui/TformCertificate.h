#pragma once
#include "incoming/CertificateDialogs.h"
#include "widgetkit/DialogFrame.h"

class QLabel;

// The certificate dialog: what a server presented and why it is not trusted, with the choice to
// trust exactly this certificate for that source. Cancel is where the focus starts, so that Enter
// never trusts by accident.
class TformCertificate : public DialogFrame, public CertificateDialogs
{
    Q_OBJECT
public:
    explicit TformCertificate(QWidget* mainWindow);

    // Fills the dialog from view, shows it modally and returns "ok" (trust) or "cancel".
    QString showCertificate(const CertificateView& view) override;
    void prepare(const CertificateView& view);

private:
    QLabel* field(const char* name);

    QLabel* m_intro;
    QLabel* m_warning;
};
