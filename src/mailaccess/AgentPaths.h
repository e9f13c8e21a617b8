#pragma once
#include <QString>
#include <QStringList>

// Where the local mail agents keep their stores and how mail leaves the machine. Passed to
// every local-agent operation; nothing here is read from a global.
struct AgentPaths
{
    QString maildir;   // setting "MaildirPath", default $MAILDIR, else ~/Maildir
    QString mailSpool; // setting "MailSpoolPath", default $MAIL, else /var/mail/$USER
    QString sendmail;  // setting "SendmailPath", default /usr/sbin/sendmail
    static AgentPaths fromSettings(const QStringList& settingsList);
};
