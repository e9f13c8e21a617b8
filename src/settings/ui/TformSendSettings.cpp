/*
 * Edits the route of outgoing mail: setFields() fills the widgets, and fields() builds a new
 * SendingFields from what they show. The radio buttons choose the route, and showRoute() enables
 * only the controls of the chosen one, while the values of the other stay and are still returned.
 * The encryption follows the port until m_encryptionPicked is set, by the user's choice or by
 * loaded settings that differ from the default. OK passes fields() through the check and hands a
 * problem to m_refuse.
 */
#include "settings/ui/TformSendSettings.h"

#include "widgetkit/OneLineEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QIntValidator>

TformSendSettings::TformSendSettings(QWidget* mainWindow, std::function<void(const QString&)> refuse)
    : DialogFrame(mainWindow, QStringLiteral("TformSendSettings"), tr("SENDING MAIL"), tr("OK")),
      m_refuse(std::move(refuse))
{
    setEnterPressesOk(true);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        keepOneLine(e);
        return e;
    };
    m_useSendmail = new QRadioButton(tr("the mail program of this computer (sendmail)"), this);
    m_useSendmail->setObjectName(QStringLiteral("rbSend_Sendmail"));
    m_sendmail = edit("txtSend_Sendmail");
    m_sendmail->setAccessibleName(tr("Mail program"));
    m_useSmtp = new QRadioButton(tr("an SMTP server (your provider's outgoing mail server)"), this);
    m_useSmtp->setObjectName(QStringLiteral("rbSend_Smtp"));

    m_smtpGroup = new QGroupBox(tr("SMTP server"), this);
    m_host = edit("txtSmtp_Host");
    m_port = edit("txtSmtp_Port");
    // The validator lets an empty field stand as an unfinished entry, so fields() can still meet a
    // port without digits.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_port->setMaximumWidth(80);
    m_encryption = new QComboBox(this);
    m_encryption->setObjectName(QStringLiteral("cbSmtp_Security"));
    // The enum value travels as item data, and setFields() and fields() go by that data, so the
    // order and the captions of the items can change freely.
    for (MailEncryption e : {MailEncryption::StartTls, MailEncryption::Tls, MailEncryption::None})
        m_encryption->addItem(SmtpEncryptionCaption(e), int(e));
    m_login = edit("txtSmtp_Login");
    m_password = edit("txtSmtp_Password");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    m_from = edit("txtSmtp_From");
    auto* form = new QFormLayout(m_smtpGroup);
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(tr("Host :"), m_host);
    form->addRow(tr("Port :"), m_port);
    form->addRow(tr("Encryption :"), m_encryption);
    form->addRow(tr("Login :"), m_login);
    form->addRow(tr("Password :"), m_password);
    form->addRow(tr("Sender address :"), m_from);
    // Each field is named after its row label without the last two characters: "Host :" gives
    // "Host". A translated label has to end in a space and a colon too, or its name loses letters.
    for (QWidget* w : std::initializer_list<QWidget*>{m_host, m_port, m_encryption, m_login, m_password, m_from})
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(w)))
            w->setAccessibleName(label->text().chopped(2).trimmed());
    auto* note = new QLabel(tr("Port 587 uses STARTTLS, port 465 TLS on connect. The password is kept "
                               "protected, as the POP3 passwords are."),
                            this);
    note->setWordWrap(true);

    auto* intro = new QLabel(tr("Messages to your contacts leave this computer through :"), this);
    body()->addWidget(intro);
    body()->addWidget(m_useSendmail);
    body()->addWidget(m_sendmail);
    body()->addWidget(m_useSmtp);
    body()->addWidget(m_smtpGroup);
    body()->addWidget(note);
    body()->addStretch();

    connect(m_useSmtp, &QRadioButton::toggled, this, &TformSendSettings::showRoute);
    // activated comes from the user's choice and not from setCurrentIndex(), so a change made by
    // setFields() or followPort() does not count as a pick.
    connect(m_encryption, &QComboBox::activated, this, [this] { m_encryptionPicked = true; });
    // textEdited is not emitted by setText(), so loading a port does not change the loaded
    // encryption.
    connect(m_port, &QLineEdit::textEdited, this, &TformSendSettings::followPort);
    const QList<QWidget*> order = {m_useSendmail, m_sendmail, m_useSmtp,  m_host, m_port,
                                   m_encryption,  m_login,    m_password, m_from};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setMinimumWidth(440);
}

void TformSendSettings::setFields(const SendingFields& f)
{
    (f.smtp ? m_useSmtp : m_useSendmail)->setChecked(true);
    m_sendmail->setText(f.sendmail);
    m_host->setText(f.server.host);
    m_port->setText(QString::number(f.server.port));
    m_encryption->setCurrentIndex(m_encryption->findData(int(f.server.encryption)));
    // An encryption other than the port's default counts as picked. Port 465 with StartTls sets
    // the flag, and a later edit of the port leaves StartTls alone; port 465 with Tls keeps
    // following.
    m_encryptionPicked = f.server.encryption != DefaultSmtpEncryption(f.server.port);
    m_login->setText(f.server.login);
    m_password->setText(f.server.password);
    m_from->setText(f.server.from);
    // The toggled signal comes only on a change. In a new dialog filled with the sendmail route
    // m_useSmtp stays unchecked, and without this call the SMTP group would stay enabled.
    showRoute();
}

SendingFields TformSendSettings::fields() const
{
    SmtpServer server;
    server.host = m_host->text().trimmed();
    server.port = m_port->text().trimmed().toInt(); // 0 when empty: refused by the check
    server.encryption = MailEncryption(m_encryption->currentData().toInt());
    server.login = m_login->text().trimmed();
    // Not trimmed as the other texts are, since a space can be part of a password.
    server.password = m_password->text();
    server.from = m_from->text().trimmed();
    return {m_useSmtp->isChecked(), m_sendmail->text().trimmed(), server};
}

void TformSendSettings::showRoute()
{
    m_sendmail->setEnabled(!m_useSmtp->isChecked());
    m_smtpGroup->setEnabled(m_useSmtp->isChecked());
}

void TformSendSettings::followPort(const QString& port)
{
    // Runs on every edit of the port: typing 465 passes through 4 and 46, which give STARTTLS, and
    // turns to TLS at the last digit. An emptied field counts as port 0.
    if (!m_encryptionPicked)
        m_encryption->setCurrentIndex(m_encryption->findData(int(DefaultSmtpEncryption(port.toInt()))));
}

bool TformSendSettings::acceptOk()
{
    // Without a check set, the problem is empty and OK is accepted.
    const QString problem = m_check ? m_check(fields()) : QString();
    if (problem.isEmpty())
        return true;
    m_refuse(problem);
    return false;
}

void TformSendSettings::showEvent(QShowEvent* event)
{
    // The base class goes first, so the line below has the last word on the focus.
    DialogFrame::showEvent(event);
    (m_useSmtp->isChecked() ? static_cast<QWidget*>(m_host) : m_useSendmail)->setFocus();
}
