#include "settings/ui/TformFormIncomSet.h"

#include "screens/ui/OneLineEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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
    m_serverForm->addRow(tr("Login :"), m_login);
    m_serverForm->addRow(tr("Password :"), m_password);
    body()->addWidget(group);
    body()->addWidget(m_active);
    body()->addStretch();
    m_port->setMaximumWidth(80);
    for (QLineEdit* e : {m_name, m_host, m_port, m_login, m_password})
        if (auto* label = qobject_cast<QLabel*>(m_serverForm->labelForField(e)))
            e->setAccessibleName(label->text().chopped(2).trimmed());
    m_name->setAccessibleName(tr("Server name"));
    setTabOrder(m_name, m_host);
}

void TformFormIncomSet::setFields(const Pop3ServerFields& f)
{
    m_name->setText(f.name);
    m_host->setText(f.host);
    m_port->setText(f.port);
    m_login->setText(f.login);
    m_password->setText(f.password);
    m_active->setChecked(f.active);
}

Pop3ServerFields TformFormIncomSet::fields() const
{
    return {m_name->text(), m_host->text(), m_port->text(), m_login->text(), m_password->text(),
            m_active->isChecked()};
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
