/*
 * Works out the setting defaults that depend on the environment or the build, and lists the keys.
 * A key's defaultValue calls its compute function each time it is asked, so a changed environment
 * variable shows at once.
 */
#include "records/SettingKeys.h"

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
        // The user database has no entry for some user ids; the name then stays empty.
        if (const passwd* entry = getpwuid(getuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return name;
}

QString environmentOr(const char* name, const QString& otherwise)
{
    const QString value = environment(name);
    // An unset variable and an empty one both take the fallback.
    return value.isEmpty() ? otherwise : value;
}

} // namespace

QString DefaultMaildirPath()
{
    return environmentOr("MAILDIR", QDir::homePath() + QLatin1String("/Maildir"));
}

QString DefaultMailSpoolPath()
{
    return environmentOr("MAIL", QLatin1String("/var/mail/") + userName());
}

QString DefaultTagServiceUrl()
{
    return QStringLiteral(QUILLET_TAG_SERVICE_URL);
}

QString SettingKeyInfo::defaultValue() const
{
    // A compute function wins over a fixed value; a key with neither gives an empty string.
    if (m_default.compute)
        return m_default.compute();
    return QString::fromUtf8(m_default.value.data(), qsizetype(m_default.value.size()));
}

SettingName::SettingName(const SettingKey& key) : m_key(key), m_text(key.name()) {}

QList<const SettingKeyInfo*> SettingKeys::all()
{
    QList<const SettingKeyInfo*> keys(Singles.begin(), Singles.end());
    keys.append(QList<const SettingKeyInfo*>(PerSource.begin(), PerSource.end()));
    return keys;
}
