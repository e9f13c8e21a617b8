#include "incoming/ui/TformCertificate.h"
#include "widgetkit/Palette.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Ok = QStringLiteral("ok");
const QString Cancel = QStringLiteral("cancel");

// Field labels and the controls that show them, top to bottom.
const std::pair<const char*, const char*> Fields[] = {
    {"lblCertificate_Subject", "Issued to :"},
    {"lblCertificate_Names", "Names in it :"},
    {"lblCertificate_Issuer", "Issued by :"},
    {"lblCertificate_ValidFrom", "Valid from :"},
    {"lblCertificate_ValidUntil", "Valid until :"},
    {"lblCertificate_Fingerprint", "SHA-256 fingerprint :"},
};

} // namespace

TformCertificate::TformCertificate(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TformCertificate"));
    setModal(true);
    setWindowTitle(tr("SERVER CERTIFICATE")); // what the window list and a screen reader call it
    setFixedWidth(520);
    setStyleSheet(QStringLiteral("QDialog#TformCertificate { background: %1; border: 1px solid %2; }"
                                 "QLabel#panTopTitle { background: %3; color: white; font-weight: bold; }"
                                 "QLabel#lblCertificate_Warning { color: #A00000; font-weight: bold; }"
                                 "#panButtons { background: %4; }")
                      .arg(Palette::Cream, Palette::FrameBlue, Palette::TitleBlue, Palette::BandBlue));

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("panTopTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(18);

    m_intro = new QLabel(this);
    m_intro->setObjectName(QStringLiteral("lblCertificate_Intro"));
    m_intro->setWordWrap(true);
    m_warning = new QLabel(tr("This is not the certificate you trusted for this server before. A server gets a new "
                              "certificate when its old one is renewed, but a changed certificate can also mean "
                              "that someone is intercepting the connection to read your password."),
                           this);
    m_warning->setObjectName(QStringLiteral("lblCertificate_Warning"));
    m_warning->setWordWrap(true);

    auto* form = new QFormLayout;
    for (const auto& [name, caption] : Fields) {
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* label = new QLabel(tr(caption), this);
        label->setBuddy(value);
        value->setAccessibleName(label->text());
        form->addRow(label, value);
    }
    auto* advice = new QLabel(tr("Trust it only if you know that this is your server's certificate, for example "
                                 "because its fingerprint is the one your server shows or its administrator gave "
                                 "you. Only this exact certificate will be trusted, and only for this server."),
                              this);
    advice->setObjectName(QStringLiteral("lblCertificate_Advice"));
    advice->setWordWrap(true);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panButtons"));
    band->setAttribute(Qt::WA_StyledBackground);
    m_cancel = new QPushButton(tr("Cancel"), band);
    m_cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    m_ok = new QPushButton(tr("Trust this certificate"), band);
    m_ok->setObjectName(QStringLiteral("btControl_OK"));
    m_cancel->setDefault(true); // Enter never trusts by accident
    auto* buttons = new QHBoxLayout(band);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, [this] { finish(Ok); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(Cancel); });

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 8);
    body->setSpacing(8);
    body->addWidget(m_intro);
    body->addWidget(m_warning);
    body->addLayout(form);
    body->addWidget(advice);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addLayout(body);
    layout->addWidget(band);

    m_result = new QLabel(Cancel, this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->hide();
}

QLabel* TformCertificate::field(const char* name)
{
    return findChild<QLabel*>(QLatin1String(name));
}

void TformCertificate::prepare(const CertificateView& view)
{
    m_result->setText(Cancel);
    QString intro = tr("The POP3 server %1 presented this certificate.").arg(view.source);
    if (!view.problems.isEmpty())
        intro += QLatin1Char(' ') + tr("It is not trusted: %1.").arg(view.problems.join(QStringLiteral("; ")));
    m_intro->setText(intro);
    m_warning->setVisible(view.changed);
    const QString values[] = {view.subject, view.names, view.issuer, view.validFrom, view.validUntil, view.fingerprint};
    for (size_t i = 0; i < std::size(Fields); ++i)
        field(Fields[i].first)->setText(values[i]);
    m_cancel->setFocus();
    adjustSize();
}

QString TformCertificate::showCertificate(const CertificateView& view)
{
    prepare(view);
    exec();
    return answer();
}

QString TformCertificate::answer() const { return m_result->text(); }

void TformCertificate::finish(const QString& answer)
{
    m_result->setText(answer);
    done(answer == Ok ? Accepted : Rejected);
}

// Centred over the main window the first time, at its top-left corner after that.
void TformCertificate::showEvent(QShowEvent* event)
{
    if (QWidget* main = parentWidget()) {
        const QRect frame = main->frameGeometry();
        move(m_shownBefore ? frame.topLeft() : frame.center() - QPoint(width() / 2, height() / 2));
    }
    m_shownBefore = true;
    QDialog::showEvent(event);
}
