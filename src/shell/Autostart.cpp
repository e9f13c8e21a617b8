/*
 * Turns starting at login on and off by writing or removing one desktop entry file. The file is
 * the whole state: isEnabled() asks only whether it exists, not what it says. enable() and
 * disable() write to error only when they return false, and do so without a null test, so callers
 * must pass a string.
 */
#include "shell/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Autostart {

QString entryPath()
{
    QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/org.example.quillet.desktop");
}

QString execArgument(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool quote = false;
    QString quoted;
    for (const QChar c : program) {
        // The empty result stands for a refusal, and enable() tests for it before it touches the
        // disk. An empty program ends the same way.
        if (c.category() == QChar::Other_Control)
            return {};
        if (reserved.contains(c))
            quote = true;
        // Inside quotes these four take a backslash; "%" is a field code unless doubled.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The quotes go round the finished text. /opt/a $b/q becomes "/opt/a \$b/q" here, and the last
    // step doubles the backslash: "/opt/a \\$b/q".
    if (quote)
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value is a string of the entry too, where a backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

QString entryText(const QString& program)
{
    // Both values go into one arg() call, so a %2 inside the program's path is not taken for a
    // place marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillet\n"
                          "Comment=Checks your mail in the background and shows new mail in the tray\n"
                          "Exec=%1 %2\n"
                          "Icon=org.example.quillet\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program), TrayOption);
}

bool isEnabled(const QString& path)
{
    return QFileInfo::exists(path);
}

bool enable(const QString& program, QString* error, const QString& path)
{
    if (execArgument(program).isEmpty()) {
        *error = QStringLiteral("The program's path cannot be written in a start-up entry: %1").arg(program);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // QSaveFile puts the new content in place only at commit(), so a failed write leaves an
    // earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(program).toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool disable(QString* error, const QString& path)
{
    QFile file(path);
    // An entry that is not there is already off, which counts as success.
    if (!file.exists() || file.remove())
        return true;
    *error = QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString());
    return false;
}

} // namespace Autostart
