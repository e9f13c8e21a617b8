#pragma once
#include <QWidget>

#include "mailaccess/Pop3Mail.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of the POP3 retrieval: created once at start-up and reused. Borderless and
// on top, centred over its parent (the main window) when shown. Cancel, or hiding the window in
// any way, requests the retrieval to stop; only showProgress() clears the request.
class TProgressForm : public QWidget, public Pop3Progress
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* mainWindow = nullptr);

    void showProgress() override;
    void SetProgress(int percent, const QString& label, const QString& title) override;
    bool CancelRequested() const override { return m_cancelRequested; }
    void hideProgress() override { hide(); }

public slots:
    void btnProgrForm_CancelClick() { m_cancelRequested = true; }

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QProgressBar* m_bar;
    QLabel* m_label;
    QPushButton* m_cancel;
    bool m_cancelRequested = false;
};
