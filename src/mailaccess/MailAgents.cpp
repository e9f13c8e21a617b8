/*
 * Finds which local mail agents are usable and which one the desktop uses for mailto links.
 * Detection tests the stores on disk and the configured SMTP route and packs the answer into bits.
 * The default agent comes from a chain: xdg-mime names a desktop file, that file gives its Exec
 * line, and the line is searched for a known program name. Nothing is cached, so each call looks
 * at the disk or asks xdg-mime again.
 */
#include "MailAgents.h"

#include "platform/EventTurns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int MailtoQueryTimeoutMs = 10000;

// On a directory the execute permission is the right to reach the entries inside, so read
// permission alone would list mails that cannot be opened.
bool isReadableDir(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

bool maildirThere(const QString& path)
{
    // QDir takes an empty path as the current directory, so without this test a cur/, new/ and
    // tmp/ there would count as a configured Maildir.
    if (path.isEmpty())
        return false;
    const QDir dir(path);
    return isReadableDir(dir.filePath(QStringLiteral("cur"))) && isReadableDir(dir.filePath(QStringLiteral("new")))
           && isReadableDir(dir.filePath(QStringLiteral("tmp")));
}

bool spoolThere(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

// Desktop file ids may stand for a file in a sub-folder: "vendor-app.desktop" can be
// applications/vendor/app.desktop.
QString locateDesktopFile(const QString& id)
{
    QString candidate = id;
    for (;;) {
        const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, candidate);
        if (!found.isEmpty())
            return found;
        const int dash = candidate.indexOf(QLatin1Char('-'));
        if (dash < 0)
            return {};
        // Each turn turns the leftmost dash left into a slash: "a-b-c.desktop" is tried as is,
        // then as "a/b-c.desktop", then as "a/b/c.desktop". Every turn uses up one dash, so the
        // loop ends.
        candidate[dash] = QLatin1Char('/');
    }
}

// The Exec value of the [Desktop Entry] group; null when there is none.
QString desktopExecLine(const QString& file)
{
    QFile desktop(file);
    if (!desktop.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    while (!desktop.atEnd()) {
        const QString line = QString::fromUtf8(desktop.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header sets the flag anew, so an Exec in a later group such as a desktop
            // action is passed over.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec")))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // The whole key is compared, as the prefix test above also lets through longer keys that
        // begin with Exec. Blanks around the equals sign are allowed: "Exec = prog %u" gives "prog
        // %u".
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

QString MailAgentId(MailAgentKind kind)
{
    switch (kind) {
    case AgentExpress:
        return QStringLiteral("msexpress");
    case AgentOutlook:
        return QStringLiteral("msoutlook");
    case AgentUnknown:
        break;
    }
    return QStringLiteral("undefined");
}

bool MaildirPresent(const QString& path)
{
    return maildirThere(path);
}

bool MailSpoolPresent(const QString& path)
{
    return spoolThere(path);
}

// A spool alone gives 4, a Maildir or an SMTP route alone gives 2, and both together give 6.
MailAgentSet DetectMailAgents(const AgentPaths& paths)
{
    MailAgentSet agents = 0;
    if (spoolThere(paths.mailSpool))
        agents |= MailAgentBit(AgentOutlook);
    // Simple MAPI is the desktop's way to send for other programs: a way to send is enough.
    if (maildirThere(paths.maildir) || paths.smtpRoute)
        agents |= MailAgentBit(AgentExpress);
    return agents;
}

bool MailtoCommandText(QString& commandText)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!EventTurns::waitForProcess(query, MailtoQueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit
        || query.exitCode() != 0) {
        // After a time-out the query may still run; it is killed and waited for so that the
        // QProcess is not destroyed with a live child.
        query.kill();
        EventTurns::waitForProcess(query, MailtoQueryTimeoutMs);
        return false;
    }
    const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // A desktop file id is a bare name; one with a slash would be looked up as a path below the
    // applications folders.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return false;
    const QString file = locateDesktopFile(id);
    if (file.isEmpty())
        return false;
    commandText = desktopExecLine(file);
    return true;
}

MailAgentKind GetDefaultMailAgent()
{
    QString commandText;
    if (!MailtoCommandText(commandText))
        return AgentUnknown;
    return GetDefaultMailAgent(commandText);
}

MailAgentKind GetDefaultMailAgent(const QString& commandText)
{
    // Only the letters a to z are raised, as the file names are plain ASCII.
    QString upper = commandText;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    // This test comes first, so a command text that holds both names gives AgentOutlook.
    if (upper.contains(QLatin1String("OUTLOOK.EXE")))
        return AgentOutlook;
    if (upper.contains(QLatin1String("MSIMN.EXE")))
        return AgentExpress;
    return AgentUnknown;
}
