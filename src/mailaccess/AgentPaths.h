#pragma once
#include <QString>
#include <QStringList>

struct Outbox;

// Where the local mail agents keep their stores and how mail leaves the machine. Passed to
// every local-agent operation; nothing here is read from a global.
struct AgentPaths
{
    // The settings "MaildirPath", "MailSpoolPath" and "SendmailPath", or their defaults (SettingKeys).
    QString maildir;
    QString mailSpool;
    QString sendmail;
    // When set, a send composes each message into it instead of running sendmail, and the
    // caller delivers them all by the route the user chose (MailDelivery).
    Outbox* outbox = nullptr;
    bool smtpRoute = false; // mail leaves by an SMTP server (setting "SendRoute")
    static AgentPaths fromSettings(const QStringList& settingsList);
};
