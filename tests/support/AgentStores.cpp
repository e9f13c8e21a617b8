/*
 * Turns messages into the two kinds of local store that tests read, a Maildir folder and the
 * entries of an mbox file. The sample file names and Message-IDs are parallel lists, so a new
 * sample needs a place at the same index in both, and the mbox entries follow that order too.
 * makeMaildir() has to run before deliverToMaildir(), which creates files but no folders. Two
 * helpers look from outside: one has Python list the IDs of an mbox, the other runs a check
 * without root's rights.
 */
#include "AgentStores.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray agentMessage(const QString& fileName)
{
    return readFileBytes(QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/agents/") + fileName);
}

QStringList sampleMessageFiles()
{
    return {QStringLiteral("plain.eml"), QStringLiteral("two-attachments.eml"), QStringLiteral("name-only-sender.eml"),
            QStringLiteral("html-alternative.eml"), QStringLiteral("no-sender.eml")};
}

QStringList sampleMessageIds()
{
    return {QStringLiteral("<20261214081240.GA1187@example.org>"),
            QStringLiteral("<inv-58213.1765648931@shop.example.com>"),
            QStringLiteral("<20261212214003.8E21B1C0051@mx.example.net>"),
            QStringLiteral("<5f1c2a9e-77b1-4c1e-9d0a-0b1f2e3c4d5e@example.de>"),
            QStringLiteral("<20261210020001.1A2B3C@box>")};
}

QList<QByteArray> sampleMboxEntries()
{
    // Entry i is dated i hours later, so the fifth one carries 13:12:44.
    const QDateTime first(QDate(2026, 12, 14), QTime(9, 12, 44));
    QList<QByteArray> entries;
    const QStringList files = sampleMessageFiles();
    for (qsizetype i = 0; i < files.size(); ++i)
        entries.append(mboxEntry(agentMessage(files[i]), "sender@example.org", first.addSecs(i * 3600)));
    return entries;
}

bool makeMaildir(const QString& root)
{
    QDir dir;
    return dir.mkpath(root + QLatin1String("/cur")) && dir.mkpath(root + QLatin1String("/new"))
           && dir.mkpath(root + QLatin1String("/tmp"));
}

QString deliverToMaildir(const QString& root, const QByteArray& message, qint64 seconds, int micros,
                         const QString& info)
{
    const QString unique = QStringLiteral("%1.M%2P4242.testhost").arg(seconds).arg(micros);
    const QString temp = root + QLatin1String("/tmp/") + unique;
    writeFileBytes(temp, message);
    const QString target = info.isEmpty() ? root + QLatin1String("/new/") + unique
                                          : root + QLatin1String("/cur/") + unique + QLatin1Char(':') + info;
    // Renaming within one root shows the message in new/ or cur/ only once it is fully written.
    QFile::rename(temp, target);
    return unique;
}

QByteArray mboxEntry(const QByteArray& message, const QByteArray& sender, const QDateTime& date)
{
    // ctime form: the day of the month padded with a blank to two places.
    const QLocale c = QLocale::c();
    // The C locale keeps day and month names English on any machine; 5 December 2026 at 09:12:44
    // becomes "Sat Dec  5 09:12:44 2026".
    const QByteArray when = (c.toString(date, QStringLiteral("ddd MMM "))
                             + QString::number(date.date().day()).rightJustified(2, QLatin1Char(' '))
                             + c.toString(date, QStringLiteral(" HH:mm:ss yyyy")))
                                .toLatin1();
    QByteArray entry = "From " + sender + ' ' + when + '\n';
    QByteArray body = message;
    // The replacement below needs a newline before "From ", so a body that begins with it is
    // quoted here.
    if (body.startsWith("From "))
        body.prepend('>');
    body.replace("\nFrom ", "\n>From ");
    entry += body;
    // Completes the last line first, so that the newline added on return makes a blank line and
    // not just a line end.
    if (!entry.endsWith('\n'))
        entry += '\n';
    return entry + '\n';
}

QStringList independentMboxMessageIds(const QString& path, bool* ok)
{
    // With create=False a missing file raises an error in Python, which ends in a non-zero exit
    // code and sets ok to false.
    static const char* script = "import mailbox, sys\n"
                                "box = mailbox.mbox(sys.argv[1], create=False)\n"
                                "for key in box.iterkeys():\n"
                                "    print(box.get_message(key).get('Message-ID', ''))\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    *ok = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    QStringList ids = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Only the empty piece after the final newline goes; a last message without a Message-ID still
    // counts as an empty string.
    if (!ids.isEmpty() && ids.last().isEmpty())
        ids.removeLast();
    return ids;
}

QByteArray rawMessage(const QString& id, const QString& from, const QString& subject, const QString& body)
{
    // The arg() call with several strings fills all places in one pass, so a "%1" inside the body
    // stays as it is.
    return QStringLiteral("Message-ID: <%1>\r\nFrom: %2\r\nTo: alice@example.org\r\nSubject: %3\r\n"
                          "Date: Mon, 14 Dec 2026 09:12:40 +0100\r\n\r\n%4\r\n")
        .arg(id, from, subject, body)
        .toUtf8();
}

int RunAsOrdinaryUser(const std::function<int()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, since the process may no longer do so once it has given up
        // root.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit status carries only eight bits, so check should return 0 to 255 and avoid 100 and
    // 200; a result of 256 would arrive as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}
