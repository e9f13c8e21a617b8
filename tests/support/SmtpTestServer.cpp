/*
 * Runs the Python SMTP server as a child process, with its certificates and Maildir in a temporary
 * folder of the object's own. start() launches the script and waits in a local event loop until
 * the port is printed; port() is 0 before that. What is read from the child gathers in m_output,
 * which start(), log() and whenStalled() all add to and none empties, so output read by one is
 * still there for the others.
 */
#include "support/SmtpTestServer.h"

#include "support/TestCertificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

constexpr int StartTimeoutMs = 20000;

// Debian's interpreter, which has aiosmtpd: another python3 first on the PATH may not.
const QString Python = QStringLiteral("/usr/bin/python3");

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

SmtpTestServer::~SmtpTestServer()
{
    // The child must be gone before m_dir is removed after this body, or it could still be writing
    // there.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(StartTimeoutMs);
    }
}

QString SmtpTestServer::caFile() const
{
    // Gives the path in any mode, but start() writes the file only when the mode is not Plain.
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

bool SmtpTestServer::start(QString* error)
{
    if (!m_dir.isValid())
        return fail(error, QStringLiteral("no temporary folder"));
    if (m_mode != Mode::Plain && !MakeLocalhostCertificate(m_dir.path(), true, error))
        return false;
    // In the order of Mode, whose value is the index: Mode::Tls is 1 and picks "tls".
    static const char* const modes[] = {"starttls", "tls", "plain"};
    QStringList arguments = {QStringLiteral(QUILLET_SUPPORT_DIR "/smtp_test_server.py"),
                             QStringLiteral("--maildir"),
                             m_dir.filePath(QStringLiteral("Maildir")),
                             QStringLiteral("--user"),
                             user(),
                             QStringLiteral("--password"),
                             password(),
                             QStringLiteral("--cert"),
                             m_dir.filePath(QStringLiteral("cert.pem")),
                             QStringLiteral("--key"),
                             m_dir.filePath(QStringLiteral("key.pem")),
                             QStringLiteral("--mode"),
                             QLatin1String(modes[int(m_mode)])};
    if (m_stall)
        arguments << QStringLiteral("--stall-data");
    // Python reports its errors on stderr; merged, they show up in log() and in the reason for a
    // failed start.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(Python, arguments);

    // Ready once it prints the port it listens on.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_output += m_process.readAll();
        const qsizetype at = m_output.indexOf("PORT ");
        // A read may end inside the line, so the port counts only once its newline is there. For
        // "PORT 2525" and a newline, at is 0 and end is 9, so mid(5, 4) gives 2525.
        const qsizetype end = at < 0 ? -1 : m_output.indexOf('\n', at);
        if (end > at) {
            m_port = m_output.mid(at + 5, end - at - 5).trimmed().toInt();
            return m_port > 0 || fail(error, QStringLiteral("no port: ") + QString::fromLocal8Bit(m_output));
        }
        QEventLoop loop;
        QObject::connect(&m_process, &QProcess::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        // Wakes the loop at the deadline even if the child stays silent.
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return fail(error, QStringLiteral("the SMTP test server did not start: ") + log());
}

QList<QByteArray> SmtpTestServer::messages() const
{
    QList<QByteArray> found;
    const QDir folder(m_dir.filePath(QStringLiteral("Maildir/new")));
    // Time alone puts the newest first; Reversed turns that into oldest first. A folder that does
    // not exist yet gives an empty list.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found.append(file.readAll());
    }
    return found;
}

QString SmtpTestServer::log()
{
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}

void SmtpTestServer::whenStalled(const std::function<void()>& then)
{
    // The whole output is searched, not just the new piece, since the marker can be split over two
    // reads. The check runs only when new output arrives, so connect before sending the message.
    QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this, then] {
        m_output += m_process.readAll();
        if (m_output.contains("STALLED\n"))
            then();
    });
}
