#pragma once
#include "settings/SettingsDialogs.h"
#include "widgetkit/DialogFrame.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// How mail leaves this computer: the sendmail program (its path), or an SMTP submission server
// (host, port, encryption, login, password, sender address). OK asks the check; a refusal is
// shown and the dialog stays open.
class TformSendSettings : public DialogFrame
{
    Q_OBJECT
public:
    using Check = std::function<QString(const SendingFields&)>;
    TformSendSettings(QWidget* mainWindow, std::function<void(const QString&)> refuse);

    void setFields(const SendingFields& fields);
    SendingFields fields() const;
    void setCheck(Check check) { m_check = std::move(check); }

protected:
    bool acceptOk() override;
    void showEvent(QShowEvent* event) override;

private:
    void showRoute();
    // An encryption the user has not picked follows the port: 465 TLS on connect, else STARTTLS.
    void followPort(const QString& port);

    std::function<void(const QString&)> m_refuse;
    Check m_check;
    QRadioButton* m_useSendmail;
    QRadioButton* m_useSmtp;
    QLineEdit* m_sendmail;
    QGroupBox* m_smtpGroup;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QComboBox* m_encryption;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_from;
    bool m_encryptionPicked = false;
};
