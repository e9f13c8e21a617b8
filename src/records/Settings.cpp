#include "records/Settings.h"

#include "records/RecordLine.h"

namespace {

// Index of the first line whose key equals key without regard to case, or -1.
qsizetype findSetting(const QStringList& settings, const QString& key)
{
    for (qsizetype i = 0; i < settings.size(); ++i) {
        const QString& line = settings[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString GetSetting(const QStringList& settings, const SettingName& key)
{
    const qsizetype i = findSetting(settings, key.text());
    return i < 0 ? QString() : settings[i].mid(settings[i].indexOf(QLatin1Char('=')) + 1);
}

QString SettingOrDefault(const QStringList& settings, const SettingName& key)
{
    const QString stored = GetSetting(settings, key);
    return stored.isEmpty() ? key.defaultValue() : stored;
}

void SetSetting(QStringList& settings, const SettingName& key, const QString& value)
{
    const qsizetype i = findSetting(settings, key.text());
    if (value.isEmpty()) {
        if (i >= 0)
            settings.removeAt(i);
        return;
    }
    const QString line = key.text() + QLatin1Char('=') + value;
    if (i >= 0)
        settings[i] = line;
    else
        settings.append(line);
}

QString SecureAddress(const QString& line)
{
    const qsizetype at = line.indexOf(FieldSeparator);
    return at < 0 ? QString() : line.left(at);
}

QString SecureName(const QString& line)
{
    const qsizetype at = line.indexOf(FieldSeparator);
    return at < 0 ? line : line.mid(at + 1);
}

QString MakeSecureLine(const QString& address, const QString& name)
{
    // One entry per line: a line break or NUL would split or cut it, and a separator in the
    // address would move the rest into the name.
    auto clean = [](QString text, bool isAddress) {
        for (QChar& c : text)
            if (c == u'\r' || c == u'\n' || c == QChar(0) || (isAddress && c == FieldSeparator))
                c = u' ';
        return text;
    };
    return clean(address, true) + FieldSeparator + clean(name, false);
}
