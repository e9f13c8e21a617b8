/*
 * Builds the certificate dialog once and refills it for each certificate shown. The Fields table
 * drives both steps: the constructor creates one value label for each entry, and prepare() finds
 * the labels again by object name to set their texts. showCertificate() calls prepare() before it
 * runs the dialog, so the user never sees the previous certificate's values.
 */
#include "incoming/ui/TformCertificate.h"
#include "widgetkit/Palette.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Field labels and the controls that show them, top to bottom.
const std::pair<const char*, const char*> Fields[] = {
    {"lblCertificate_Subject", "Issued to :"},      {"lblCertificate_Names", "Names in it :"},
    {"lblCertificate_Issuer", "Issued by :"},       {"lblCertificate_ValidFrom", "Valid from :"},
    {"lblCertificate_ValidUntil", "Valid until :"}, {"lblCertificate_Fingerprint", "SHA-256 fingerprint :"},
};

} // namespace

TformCertificate::TformCertificate(QWidget* mainWindow)
    : DialogFrame(mainWindow, QStringLiteral("TformCertificate"), tr("SERVER CERTIFICATE"),
                  tr("Trust this certificate"), {.look = Look::Blue, .closePicture = false})
{
    // With the width fixed, long texts wrap and only the height varies; prepare() settles that
    // with adjustSize().
    setFixedWidth(520);

    m_intro = new QLabel(this);
    m_intro->setObjectName(QStringLiteral("lblCertificate_Intro"));
    m_intro->setWordWrap(true);
    m_warning = new QLabel(tr("This is not the certificate you trusted for this server before. A server gets a new "
                              "certificate when its old one is renewed, but a changed certificate can also mean "
                              "that someone is intercepting the connection to read your password."),
                           this);
    m_warning->setObjectName(QStringLiteral("lblCertificate_Warning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Palette::WarningRed));

    auto* form = new QFormLayout;
    for (const auto& [name, caption] : Fields) {
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setWordWrap(true);
        // Lets the user copy a value, such as the fingerprint, to compare it elsewhere.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* label = new QLabel(tr(caption), this);
        label->setBuddy(value);
        // A screen reader then announces the caption along with the value.
        value->setAccessibleName(label->text());
        form->addRow(label, value);
    }
    auto* advice = new QLabel(tr("Trust it only if you know that this is your server's certificate, for example "
                                 "because its fingerprint is the one your server shows or its administrator gave "
                                 "you. Only this exact certificate will be trusted, and only for this server."),
                              this);
    advice->setObjectName(QStringLiteral("lblCertificate_Advice"));
    advice->setWordWrap(true);

    body()->setContentsMargins(10, 8, 10, 8);
    body()->setSpacing(8);
    body()->addWidget(m_intro);
    body()->addWidget(m_warning);
    body()->addLayout(form);
    body()->addWidget(advice);
    // Takes up spare height, so that the texts stay together at the top.
    body()->addStretch(1);
}

// Gives null for an unknown name. prepare() uses the result unchecked, which holds because its
// names come from the same table the constructor built the labels from.
QLabel* TformCertificate::field(const char* name)
{
    return findChild<QLabel*>(QLatin1String(name));
}

void TformCertificate::prepare(const CertificateView& view)
{
    QString intro = tr("The POP3 server %1 presented this certificate.").arg(view.source);
    // Two problems "a" and "b" add "It is not trusted: a; b." to the sentence; with none, nothing
    // is added.
    if (!view.problems.isEmpty())
        intro += QLatin1Char(' ') + tr("It is not trusted: %1.").arg(view.problems.join(QStringLiteral("; ")));
    m_intro->setText(intro);
    m_warning->setVisible(view.changed);
    // Must keep the order and length of Fields, since entry i goes to label i. A field added to
    // the table without a value here would make the loop read past the end.
    const QString values[] = {view.subject, view.names, view.issuer, view.validFrom, view.validUntil, view.fingerprint};
    for (size_t i = 0; i < std::size(Fields); ++i)
        field(Fields[i].first)->setText(values[i]);
    // Set on every call, because an earlier showing may have left the focus on another control.
    cancelButton()->setFocus();
    adjustSize();
}

QString TformCertificate::showCertificate(const CertificateView& view)
{
    prepare(view);
    return run();
}
