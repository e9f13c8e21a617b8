#pragma once
#include "incoming/CertificateDialogs.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;

// The certificate dialog: what a server presented and why it is not trusted, with the choice to
// trust exactly this certificate for that source. Its result word is in the hidden lblResult.
class TformCertificate : public QDialog, public CertificateDialogs
{
    Q_OBJECT
public:
    explicit TformCertificate(QWidget* mainWindow);

    // Fills the dialog from view, shows it modally and returns "ok" (trust) or "cancel".
    QString showCertificate(const CertificateView& view) override;
    void prepare(const CertificateView& view);
    QString answer() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void finish(const QString& answer);
    QLabel* field(const char* name);

    QLabel* m_intro;
    QLabel* m_warning;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLabel* m_result;
    bool m_shownBefore = false;
};
