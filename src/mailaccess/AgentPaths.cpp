#include "AgentPaths.h"

#include "SendRoute.h"

#include "records/Settings.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace {

QString environment(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString userName()
{
    QString name = environment("USER");
    if (name.isEmpty()) {
        if (const passwd* entry = getpwuid(getuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return name;
}

QString expandHome(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString firstNonEmpty(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : a;
}

} // namespace

AgentPaths AgentPaths::fromSettings(const QStringList& settingsList)
{
    AgentPaths paths;
    paths.maildir = expandHome(firstNonEmpty(
        GetSetting(settingsList, KeyMaildirPath),
        firstNonEmpty(environment("MAILDIR"), QDir::homePath() + QLatin1String("/Maildir"))));
    paths.mailSpool = expandHome(firstNonEmpty(
        GetSetting(settingsList, KeyMailSpoolPath),
        firstNonEmpty(environment("MAIL"), QLatin1String("/var/mail/") + userName())));
    paths.sendmail = expandHome(firstNonEmpty(GetSetting(settingsList, KeySendmailPath),
                                              QStringLiteral("/usr/sbin/sendmail")));
    paths.smtpRoute = SendsThroughSmtp(settingsList);
    return paths;
}
