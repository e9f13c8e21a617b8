/*
 * Reads the local mail paths from the settings list, with a leading "~" replaced by the home
 * directory, and notes whether mail leaves by SMTP.
 */
#include "AgentPaths.h"

#include "SendRoute.h"

#include "records/Settings.h"

#include <QDir>

namespace {

QString expandHome(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) keeps the slash: "~/Mail" becomes "/home/u/Mail". A form such as "~other/Mail" is
    // returned unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

AgentPaths AgentPaths::fromSettings(const QStringList& settingsList)
{
    AgentPaths paths;
    paths.maildir = expandHome(SettingOrDefault(settingsList, SettingKeys::MaildirPath));
    paths.mailSpool = expandHome(SettingOrDefault(settingsList, SettingKeys::MailSpoolPath));
    paths.sendmail = expandHome(SettingOrDefault(settingsList, SettingKeys::SendmailPath));
    paths.smtpRoute = SendsThroughSmtp(settingsList);
    return paths;
}
