/*
 * Installs a script as an executable in a temporary folder and talks to it through files there:
 * exit statuses are written for it, and the call count, arguments and messages are read back.
 * Nothing is cached, so each query sees the state at that moment.
 */
#include "RecordingSendmail.h"

#include <QFile>

RecordingSendmail::RecordingSendmail()
{
    QFile::copy(QStringLiteral(QUILLET_SUPPORT_DIR "/RecordingSendmail.sh"), path());
    // The copy must be executable to be run as a program.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString RecordingSendmail::path() const
{
    return m_dir.filePath(QStringLiteral("sendmail"));
}

void RecordingSendmail::setExitStatuses(const QList<int>& statuses)
{
    QFile file(m_dir.filePath(QStringLiteral("statuses")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int status : statuses)
        file.write(QByteArray::number(status) + '\n');
}

QByteArray RecordingSendmail::readFile(const QString& name) const
{
    QFile file(m_dir.filePath(name));
    // A file that cannot be opened reads as empty, so callCount() is 0 before the first call.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int RecordingSendmail::callCount() const
{
    return readFile(QStringLiteral("count")).trimmed().toInt();
}

QByteArray RecordingSendmail::message(int call) const
{
    return readFile(QStringLiteral("message.%1").arg(call));
}

QStringList RecordingSendmail::arguments(int call) const
{
    QStringList args = QString::fromUtf8(readFile(QStringLiteral("args.%1").arg(call))).split(QLatin1Char('\n'));
    // The closing newline leaves one empty entry: "-t\n-i\n" splits into three. Just that one is
    // dropped, so an empty last argument survives.
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}
