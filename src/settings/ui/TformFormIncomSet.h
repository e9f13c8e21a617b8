#pragma once
#include "widgetkit/DialogFrame.h"
#include "settings/SettingsDialogs.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The POP3 server dialog. Fields top to bottom: the name, then the group "POP3 server settings"
// (the protocol, host, port, the encryption, login, password, and for IMAP the folder, the junk
// folder and the move of Likely spam), the certificate trusted for the source when it has one,
// then "set this server as active". A setting added for a source goes into serverForm() as one
// more row.
class TformFormIncomSet : public DialogFrame
{
    Q_OBJECT
public:
    using Check = std::function<FieldRefusal(const Pop3ServerFields&)>;
    // refuse shows a refusal of OK while the dialog stays open.
    TformFormIncomSet(QWidget* mainWindow, std::function<void(const QString&)> refuse);

    void setFields(const Pop3ServerFields& fields);
    Pop3ServerFields fields() const;
    void setCheck(Check check) { m_check = std::move(check); }
    QFormLayout* serverForm() const { return m_serverForm; }

protected:
    bool acceptOk() override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* field(FieldRefusal::Field which) const;
    void setEncryption(MailEncryption encryption);
    MailEncryption encryption() const;
    bool isImap() const;
    void setImap(bool imap);
    // The size the rows of the mode shown ask for.
    void fitToRows();
    MailEncryption defaultEncryption(int port) const;
    static int defaultPort(bool imap, bool tls);
    // An encryption the user has not picked follows the port from its old default to the new.
    void followPort(const QString& port);
    // A port the user has not typed follows the protocol and the encryption from their old
    // default port to the new one.
    void followChoice(int portBefore);
    void protocolChosen();
    void setPortQuietly(int port);
    void showPin(const QSslCertificate& pinned);
    void removePin();

    std::function<void(const QString&)> m_refuse;
    Check m_check;
    QFormLayout* m_serverForm;
    QLineEdit* m_name;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QComboBox* m_encryption;
    QComboBox* m_protocol;
    QLineEdit* m_folder;
    QLineEdit* m_junkFolder;
    QCheckBox* m_moveSpam;
    bool m_encryptionPicked = false;
    bool m_portTyped = false;
    int m_lastPort = 0;
    QGroupBox* m_pinGroup;
    QLabel* m_pinText;
    QPushButton* m_removePin;
    QSslCertificate m_pinned;
    bool m_pinRemoved = false;
    QCheckBox* m_active;
};
