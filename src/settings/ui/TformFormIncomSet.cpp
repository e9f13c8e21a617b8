#include "settings/ui/TformFormIncomSet.h"

#include "mailaccess/CertificateView.h"
#include "screens/ui/OneLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int portOf(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok ? port : 0;
}

} // namespace

TformFormIncomSet::TformFormIncomSet(QWidget* mainWindow, std::function<void(const QString&)> refuse)
    : ToolDialog(mainWindow, QStringLiteral("TformFormIncomSet"), tr("POP3 SERVER SETTINGS"), tr("OK")),
      m_refuse(std::move(refuse))
{
    setEnterPressesOk(true);
    setMinimumSize(392, 284 + 50); // the designed client area plus the title and button bands
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        keepOneLine(e);
        return e;
    };
    m_name = edit("txtPOP3Server_Name");
    m_host = edit("txtPOP3Server_Host");
    m_port = edit("txtPOP3Server_Port");
    m_port->setText(QStringLiteral("110"));
    m_login = edit("txtPOP3Server_Login");
    m_password = edit("txtPOP3Server_Password");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // shown as "*"
    m_encryption = new QComboBox(this);
    m_encryption->setObjectName(QStringLiteral("cbPOP3Server_Security"));
    for (Pop3Encryption e : {Pop3Encryption::Tls, Pop3Encryption::StartTls, Pop3Encryption::None})
        m_encryption->addItem(Pop3EncryptionCaption(e), int(e));
    connect(m_encryption, &QComboBox::activated, this, [this] { m_encryptionPicked = true; });
    connect(m_port, &QLineEdit::textChanged, this, &TformFormIncomSet::followPort);
    setEncryption(DefaultPop3Encryption(110));
    m_lastPort = 110;

    m_pinGroup = new QGroupBox(tr("Trusted certificate"), this);
    m_pinGroup->setObjectName(QStringLiteral("grPOP3Server_Certificate"));
    m_pinText = new QLabel(m_pinGroup);
    m_pinText->setObjectName(QStringLiteral("lbPOP3Server_Certificate"));
    m_pinText->setWordWrap(true);
    m_pinText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pinText->setFocusPolicy(Qt::TabFocus);
    m_removePin = new QPushButton(tr("Remove trusted certificate"), m_pinGroup);
    m_removePin->setObjectName(QStringLiteral("btPOP3Server_RemoveCertificate"));
    m_removePin->setAutoDefault(false);
    connect(m_removePin, &QPushButton::clicked, this, &TformFormIncomSet::removePin);
    auto* pinLayout = new QVBoxLayout(m_pinGroup);
    pinLayout->addWidget(m_pinText);
    pinLayout->addWidget(m_removePin, 0, Qt::AlignLeft);
    m_pinGroup->hide();

    m_active = new QCheckBox(tr("set this server as active"), this);
    m_active->setObjectName(QStringLiteral("cbPOP3Server_Active"));
    m_active->setChecked(true);

    auto* nameLabel = new QLabel(tr("Server name (as it appears in the list)  :"), this);
    nameLabel->setBuddy(m_name);
    body()->addWidget(nameLabel);
    body()->addWidget(m_name);

    auto* group = new QGroupBox(tr("POP3 server settings"), this);
    m_serverForm = new QFormLayout(group);
    m_serverForm->setLabelAlignment(Qt::AlignRight);
    m_serverForm->addRow(tr("POP3 server host :"), m_host);
    m_serverForm->addRow(tr("Port :"), m_port);
    m_serverForm->addRow(tr("Encryption :"), m_encryption);
    m_serverForm->addRow(tr("Login :"), m_login);
    m_serverForm->addRow(tr("Password :"), m_password);
    body()->addWidget(group);
    body()->addWidget(m_pinGroup);
    body()->addWidget(m_active);
    body()->addStretch();
    m_port->setMaximumWidth(80);
    for (QLineEdit* e : {m_name, m_host, m_port, m_login, m_password})
        if (auto* label = qobject_cast<QLabel*>(m_serverForm->labelForField(e)))
            e->setAccessibleName(label->text().chopped(2).trimmed());
    m_name->setAccessibleName(tr("Server name"));
    m_encryption->setAccessibleName(tr("Encryption"));
    m_pinText->setAccessibleName(tr("Trusted certificate"));
    const QList<QWidget*> order = {m_name,     m_host,    m_port,      m_encryption, m_login,
                                   m_password, m_pinText, m_removePin, m_active};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TformFormIncomSet::setFields(const Pop3ServerFields& f)
{
    m_name->setText(f.name);
    m_host->setText(f.host);
    m_port->setText(f.port);
    m_login->setText(f.login);
    m_password->setText(f.password);
    m_active->setChecked(f.active);
    m_lastPort = portOf(f.port);
    setEncryption(f.encryption.value_or(DefaultPop3Encryption(m_lastPort)));
    m_encryptionPicked = false;
    showPin(f.pinned);
    // The certificate's box comes and goes between showings: the cached size is stale.
    layout()->invalidate();
    adjustSize();
}

Pop3ServerFields TformFormIncomSet::fields() const
{
    return {m_name->text(),     m_host->text(),        m_port->text(), m_login->text(),
            m_password->text(), m_active->isChecked(), encryption(),   m_pinned,
            m_pinRemoved};
}

void TformFormIncomSet::setEncryption(Pop3Encryption encryption)
{
    m_encryption->setCurrentIndex(m_encryption->findData(int(encryption)));
}

Pop3Encryption TformFormIncomSet::encryption() const
{
    return Pop3Encryption(m_encryption->currentData().toInt());
}

void TformFormIncomSet::followPort(const QString& text)
{
    const int port = portOf(text);
    if (port < 1 || port > 65535)
        return; // half typed: wait for a port
    if (!m_encryptionPicked && encryption() == DefaultPop3Encryption(m_lastPort))
        setEncryption(DefaultPop3Encryption(port));
    m_lastPort = port;
}

void TformFormIncomSet::showPin(const QSslCertificate& pinned)
{
    m_pinned = pinned;
    m_pinRemoved = false;
    m_pinGroup->setVisible(!pinned.isNull());
    m_removePin->setEnabled(true);
    if (pinned.isNull())
        return;
    const CertificateView view = DescribeCertificate(pinned);
    m_pinText->setText(tr("Checks of this server accept this certificate even though this computer "
                          "does not trust it.\nIssued to: %1\nSHA-256 fingerprint: %2\nValid from %3 until %4")
                           .arg(view.subject, view.fingerprint, view.validFrom, view.validUntil));
}

void TformFormIncomSet::removePin()
{
    m_pinRemoved = true;
    m_pinText->setText(tr("The trusted certificate is removed when you click OK. Checks of this server "
                          "then accept only certificates this computer trusts."));
    m_removePin->setEnabled(false);
    m_pinText->setFocus();
}

bool TformFormIncomSet::acceptOk()
{
    if (!m_check)
        return true;
    const FieldRefusal refusal = m_check(fields());
    if (refusal.text.isEmpty())
        return true;
    m_refuse(refusal.text);
    if (QLineEdit* e = field(refusal.field)) {
        e->setFocus();
        e->selectAll();
    }
    return false;
}

void TformFormIncomSet::showEvent(QShowEvent* event)
{
    ToolDialog::showEvent(event);
    m_name->setFocus();
}

QLineEdit* TformFormIncomSet::field(FieldRefusal::Field which) const
{
    switch (which) {
    case FieldRefusal::Name:
        return m_name;
    case FieldRefusal::Host:
        return m_host;
    case FieldRefusal::Port:
        return m_port;
    case FieldRefusal::Login:
        return m_login;
    case FieldRefusal::Password:
        return m_password;
    default:
        return nullptr;
    }
}
