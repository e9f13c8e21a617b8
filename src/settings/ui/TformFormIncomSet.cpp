/*
 * Edits one mail server entry, POP3 or IMAP, and keeps protocol, port and encryption in step. A
 * typed port can move the encryption, and a picked encryption or protocol can move the port;
 * m_lastPort, m_encryptionPicked and m_portTyped record what the user has settled, so that a
 * deliberate choice is not overwritten. Call setFields() before each showing, since it resets that
 * state, and read fields() after OK. The check runs on OK, and a refusal is shown and leads back
 * to the field at fault.
 */
#include "settings/ui/TformFormIncomSet.h"

#include "mailaccess/CertificateView.h"
#include "mailaccess/ImapMail.h"
#include "mailaccess/Pop3Connection.h"
#include "widgetkit/OneLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int PlainPop3Port = 110;

// Gives 0 for text that is not a decimal number: " 995 " gives 995, "" and "0x10" give 0. The
// range is not tested, so 70000 comes back as it is.
int portOf(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok ? port : 0;
}

} // namespace

TformFormIncomSet::TformFormIncomSet(QWidget* mainWindow, std::function<void(const QString&)> refuse)
    : DialogFrame(mainWindow, QStringLiteral("TformFormIncomSet"), tr("POP3 SERVER SETTINGS"), tr("OK")),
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
    // The enum value is stored with each item, so lookups do not depend on the caption, which
    // setImap() changes.
    for (MailEncryption e : {MailEncryption::Tls, MailEncryption::StartTls, MailEncryption::None})
        m_encryption->addItem(Pop3EncryptionCaption(e), int(e));
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("cbPOP3Server_Protocol"));
    // The order counts: setImap() selects POP3 as index 0 and IMAP as index 1, while isImap()
    // reads the stored flag.
    m_protocol->addItem(tr("POP3"), false);
    m_protocol->addItem(tr("IMAP"), true);
    m_folder = edit("txtPOP3Server_Folder");
    m_junkFolder = edit("txtPOP3Server_JunkFolder");
    m_junkFolder->setPlaceholderText(tr("the server's Junk folder"));
    m_moveSpam = new QCheckBox(tr("move Likely spam to the Junk folder after each check"), this);
    m_moveSpam->setObjectName(QStringLiteral("cbPOP3Server_MoveSpam"));
    // activated comes only from the user's choice, not from setCurrentIndex(), so setEncryption()
    // never counts as a pick.
    connect(m_encryption, &QComboBox::activated, this, [this] {
        m_encryptionPicked = true;
        followChoice(m_lastPort);
    });
    connect(m_protocol, &QComboBox::activated, this, &TformFormIncomSet::protocolChosen);
    connect(m_port, &QLineEdit::textChanged, this, &TformFormIncomSet::followPort);
    // textEdited, unlike textChanged, is not sent for setText(), so filling the form does not
    // count as typing a port.
    connect(m_port, &QLineEdit::textEdited, this, [this] { m_portTyped = true; });
    // Matches the 110 put in the field before the signals were connected; followPort() has not run
    // for it.
    setEncryption(DefaultPop3Encryption(110));
    m_lastPort = 110;

    m_pinGroup = new QGroupBox(tr("Trusted certificate"), this);
    m_pinGroup->setObjectName(QStringLiteral("grPOP3Server_Certificate"));
    m_pinText = new QLabel(m_pinGroup);
    m_pinText->setObjectName(QStringLiteral("lbPOP3Server_Certificate"));
    m_pinText->setWordWrap(true);
    m_pinText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags, because setting those changes the label's focus policy.
    // Tab can then reach the text, and removePin() can put the focus there.
    m_pinText->setFocusPolicy(Qt::TabFocus);
    m_removePin = new QPushButton(tr("Remove trusted certificate"), m_pinGroup);
    m_removePin->setObjectName(QStringLiteral("btPOP3Server_RemoveCertificate"));
    // Keeps Enter in a field from pressing this button instead of OK.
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
    m_serverForm->addRow(tr("Protocol :"), m_protocol);
    m_serverForm->addRow(tr("POP3 server host :"), m_host);
    m_serverForm->addRow(tr("Port :"), m_port);
    m_serverForm->addRow(tr("Encryption :"), m_encryption);
    m_serverForm->addRow(tr("Login :"), m_login);
    m_serverForm->addRow(tr("Password :"), m_password);
    m_serverForm->addRow(tr("Folder :"), m_folder);
    m_serverForm->addRow(tr("Junk folder :"), m_junkFolder);
    m_serverForm->addRow(QString(), m_moveSpam);
    body()->addWidget(group);
    body()->addWidget(m_pinGroup);
    body()->addWidget(m_active);
    body()->addStretch();
    m_port->setMaximumWidth(80);
    // Takes the accessible name from the row's label without its last two characters: "Port :"
    // becomes "Port". Translated labels must keep that ending. m_name is not in this form, so it
    // finds no label and is named below.
    for (QLineEdit* e : {m_name, m_host, m_port, m_login, m_password, m_folder, m_junkFolder})
        if (auto* label = qobject_cast<QLabel*>(m_serverForm->labelForField(e)))
            e->setAccessibleName(label->text().chopped(2).trimmed());
    m_name->setAccessibleName(tr("Server name"));
    m_encryption->setAccessibleName(tr("Encryption"));
    m_protocol->setAccessibleName(tr("Protocol"));
    m_pinText->setAccessibleName(tr("Trusted certificate"));
    const QList<QWidget*> order = {m_name,   m_protocol,   m_host,     m_port,    m_encryption, m_login, m_password,
                                   m_folder, m_junkFolder, m_moveSpam, m_pinText, m_removePin,  m_active};
    // Each call links one pair, so the chain follows the list from the first widget to the last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Comes last because it needs the form's rows and the dialog's layout to exist.
    setImap(false);
}

// Setting the port text runs followPort() against the state of the previous showing, so the last
// port, the encryption and both flags are set after it. The protocol must be set before the
// encryption, as defaultEncryption() depends on it.
void TformFormIncomSet::setFields(const Pop3ServerFields& f)
{
    m_name->setText(f.name);
    m_host->setText(f.host);
    m_port->setText(f.port);
    m_login->setText(f.login);
    m_password->setText(f.password);
    m_active->setChecked(f.active);
    m_lastPort = portOf(f.port);
    setImap(f.imap);
    m_folder->setText(f.folder);
    m_junkFolder->setText(f.junkFolder);
    m_moveSpam->setChecked(f.moveSpam);
    // An entry without a stored encryption gets the default for its port and protocol.
    setEncryption(f.encryption.value_or(defaultEncryption(m_lastPort)));
    m_encryptionPicked = false;
    m_portTyped = false;
    showPin(f.pinned);
    // setImap() has already fitted the dialog, but showPin() may since have shown or hidden the
    // certificate box.
    fitToRows();
}

// Filled by position, so the order must match Pop3ServerFields. The port stays text for the check
// to judge. A removed certificate is still returned in m_pinned; m_pinRemoved tells that it is to
// go.
Pop3ServerFields TformFormIncomSet::fields() const
{
    return {m_name->text(),         m_host->text(),
            m_port->text(),         m_login->text(),
            m_password->text(),     m_active->isChecked(),
            encryption(),           m_pinned,
            m_pinRemoved,           isImap(),
            m_folder->text(),       m_junkFolder->text(),
            m_moveSpam->isChecked()};
}

bool TformFormIncomSet::isImap() const
{
    return m_protocol->currentData().toBool();
}

void TformFormIncomSet::setImap(bool imap)
{
    m_protocol->setCurrentIndex(imap ? 1 : 0);
    for (QWidget* row :
         {static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_junkFolder), static_cast<QWidget*>(m_moveSpam)})
        m_serverForm->setRowVisible(row, imap);
    // IMAP names the command STARTTLS where POP3 names it STLS.
    m_encryption->setItemText(m_encryption->findData(int(MailEncryption::StartTls)),
                              imap ? tr("STARTTLS") : Pop3EncryptionCaption(MailEncryption::StartTls));
    // Shown, the dialog grows or shrinks about its centre, where the user's eyes are.
    const QPoint centre = frameGeometry().center();
    fitToRows();
    // A dialog that grows by 60 pixels has its centre 30 lower, so it is moved up by 30. A hidden
    // one is left where it is.
    if (isVisible())
        move(pos() + centre - frameGeometry().center());
}

void TformFormIncomSet::fitToRows()
{
    // Rows and the certificate's box come and go. The boxes that hold them keep the size hints
    // they had (above all while the dialog is hidden), and a size taken from those squeezes the
    // fields or leaves empty room: every box is asked again.
    for (QWidget* box : findChildren<QWidget*>()) {
        if (box->layout())
            box->layout()->invalidate();
        box->updateGeometry();
    }
    layout()->invalidate();
    // Comes after all the invalidating, so the size is computed from fresh hints; the minimum size
    // still holds.
    adjustSize();
}

MailEncryption TformFormIncomSet::defaultEncryption(int port) const
{
    return isImap() ? DefaultImapEncryption(port) : DefaultPop3Encryption(port);
}

// tls means TLS from the first byte only; STARTTLS and no encryption share the plain port, so POP3
// gives 110 for both.
int TformFormIncomSet::defaultPort(bool imap, bool tls)
{
    if (imap)
        return tls ? ImapPorts::ImplicitTls : ImapPorts::Plain;
    return tls ? Pop3Limits::ImplicitTlsPort : PlainPop3Port;
}

// The combo box already shows the new protocol, so the old one is !imap. The port changes only if
// it was the old protocol's default for this encryption: 110 without encryption moves to the plain
// IMAP port, 2110 stays.
void TformFormIncomSet::protocolChosen()
{
    const bool imap = isImap();
    const bool tls = encryption() == MailEncryption::Tls;
    setImap(imap);
    if (!m_portTyped && m_lastPort == defaultPort(!imap, tls))
        setPortQuietly(defaultPort(imap, tls));
}

void TformFormIncomSet::followChoice(int portBefore)
{
    // A port still at one of the protocol's defaults follows the encryption just picked.
    const bool imap = isImap();
    // Both defaults are tested because the earlier encryption is no longer known here. From POP3
    // port 110, picking TLS moves to the implicit TLS port and picking STARTTLS keeps 110.
    if (!m_portTyped && (portBefore == defaultPort(imap, true) || portBefore == defaultPort(imap, false)))
        setPortQuietly(defaultPort(imap, encryption() == MailEncryption::Tls));
}

void TformFormIncomSet::setPortQuietly(int port)
{
    // Without the block, setText() would run followPort(), which could change the encryption the
    // port is being fitted to. m_lastPort is therefore updated by hand.
    const QSignalBlocker quiet(m_port);
    m_port->setText(QString::number(port));
    m_lastPort = port;
}

void TformFormIncomSet::setEncryption(MailEncryption encryption)
{
    m_encryption->setCurrentIndex(m_encryption->findData(int(encryption)));
}

MailEncryption TformFormIncomSet::encryption() const
{
    return MailEncryption(m_encryption->currentData().toInt());
}

void TformFormIncomSet::followPort(const QString& text)
{
    const int port = portOf(text);
    if (port < 1 || port > 65535)
        return; // half typed: wait for a port
    // Follows only while the encryption is still the default for the last port. Typing 995 passes
    // through 9 and 99, each taken as the last port in turn, so the chain holds. A stored
    // encryption that differs from its port's default is left alone.
    if (!m_encryptionPicked && encryption() == defaultEncryption(m_lastPort))
        setEncryption(defaultEncryption(port));
    m_lastPort = port;
}

void TformFormIncomSet::showPin(const QSslCertificate& pinned)
{
    m_pinned = pinned;
    // The dialog is reused, so a removal asked for in an earlier showing is forgotten here and the
    // button enabled again.
    m_pinRemoved = false;
    m_pinGroup->setVisible(!pinned.isNull());
    m_removePin->setEnabled(true);
    if (pinned.isNull())
        return;
    const CertificateView view = DescribeCertificate(pinned);
    // The four values go in by one arg() call, so a percent sign in the certificate's subject is
    // not taken for a placeholder.
    m_pinText->setText(tr("Checks of this server accept this certificate even though this computer "
                          "does not trust it.\nIssued to: %1\nSHA-256 fingerprint: %2\nValid from %3 until %4")
                           .arg(view.subject, view.fingerprint, view.validFrom, view.validUntil));
}

// Only notes the wish: m_pinned stays, and nothing reaches the caller unless the dialog ends with
// OK.
void TformFormIncomSet::removePin()
{
    m_pinRemoved = true;
    m_pinText->setText(tr("The trusted certificate is removed when you click OK. Checks of this server "
                          "then accept only certificates this computer trusts."));
    m_removePin->setEnabled(false);
    // The button just disabled cannot keep the focus; the text takes it, so a keyboard user lands
    // on the new message.
    m_pinText->setFocus();
}

bool TformFormIncomSet::acceptOk()
{
    if (!m_check)
        return true;
    // An empty refusal text means accepted, whatever field it names.
    const FieldRefusal refusal = m_check(fields());
    if (refusal.text.isEmpty())
        return true;
    m_refuse(refusal.text);
    // Done after the message, so the cursor ends in the field at fault with its text selected. A
    // refusal that names no field leaves the focus alone.
    if (QLineEdit* e = field(refusal.field)) {
        e->setFocus();
        e->selectAll();
    }
    return false;
}

void TformFormIncomSet::showEvent(QShowEvent* event)
{
    DialogFrame::showEvent(event);
    // The dialog is reused, so the focus would otherwise stay where the last showing left it.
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
    case FieldRefusal::Folder:
        return m_folder;
    case FieldRefusal::JunkFolder:
        return m_junkFolder;
    // Null tells acceptOk() that there is no field to go to.
    default:
        return nullptr;
    }
}
