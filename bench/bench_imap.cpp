// IMAP retrieval against a private dovecot over TLS: Quillet's check next to a minimal pipelined
// client (the floor), mbsync pulling the INBOX into an empty Maildir and fetchmail's IMAP. Each
// client runs in a child process, so wall time, CPU time and peak memory are the child's own.
// The argument of each benchmark is the delay each way in ms (0: loopback itself). Figures:
// bench/README.md.
//
//   bench_imap [--benchmark_...]   (needs dovecot, mbsync and fetchmail, as the tests do)
//   bench_imap --serve FOLDER      fills the mailbox, writes the clients' settings into FOLDER
//                                  (a proxy at 20 ms each way beside), prints the ports and waits
//                                  for Enter, so the clients can be timed from outside by turns
#include "mailaccess/ImapMail.h"
#include "support/DovecotServer.h"
#include "BenchMail.h"
#include "DelayProxy.h"
#include "MinimalImap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchmail::ChildResult;
using benchmail::runChild;

constexpr int MessageCount = 2000;

DovecotServer* g_server = nullptr;
QString g_caFile;
QString g_self;
QString g_work; // a folder of the parent's for the other clients' settings and mail
qint64 g_mailboxBytes = 0;

void report(benchmark::State& state, const ChildResult& r)
{
    benchmail::report(state, r, g_mailboxBytes);
}

QStringList childArguments(const char* mode, int port)
{
    return {g_self,
            QStringLiteral("--child"),
            QLatin1String(mode),
            QString::number(port),
            g_server->user(),
            g_server->password(),
            g_caFile};
}

// The server's TLS port, or a proxy in front of it for the benchmark's delay.
DelayedRoute routeFor(const benchmark::State& state)
{
    return DelayedRoute(quint16(g_server->imapTlsPort()), int(state.range(0)));
}

void BM_MinimalPipelinedImap(benchmark::State& state)
{
    const DelayedRoute route = routeFor(state);
    for (auto _ : state)
        report(state, runChild(childArguments("minimal", route.port())));
}

void BM_QuilletReceiveImap(benchmark::State& state)
{
    const DelayedRoute route = routeFor(state);
    for (auto _ : state)
        report(state, runChild(childArguments("receive", route.port())));
}

QString writeFile(const QString& name, const QString& text)
{
    const QString path = QDir(g_work).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// mbsync's settings for pulling the INBOX over TLS at once into maildir (new messages only,
// nothing sent back); the sync state is kept in the Maildir, so emptying it starts afresh. No
// fsync per message: the other clients write nothing to disk either.
QString mbsyncSettings(const QString& name, int port, const QString& maildir)
{
    return writeFile(name,
                     QStringLiteral("FSync no\n\nIMAPAccount bench\nHost localhost\nPort %1\nUser %2\nPass \"%3\"\n"
                                    "SSLType IMAPS\nCertificateFile %4\n\n"
                                    "IMAPStore remote\nAccount bench\n\n"
                                    "MaildirStore local\nPath %5/\nInbox %5/INBOX\n\n"
                                    "Channel inbox\nFar :remote:INBOX\nNear :local:INBOX\n"
                                    "Sync Pull New\nCreate Near\nExpunge None\nSyncState *\n")
                         .arg(port)
                         .arg(g_server->user(), g_server->password(), g_caFile, maildir));
}

QString fetchmailSettings(const QString& name, int port)
{
    return writeFile(name,
                     QStringLiteral("set no syslog\npoll localhost with proto IMAP port %1 user \"%2\" there with "
                                    "password \"%3\" is root here options keep fetchall ssl sslproto tls1.2+ "
                                    "sslcertck sslcertfile \"%4\"\n")
                         .arg(port)
                         .arg(g_server->user(), g_server->password(), g_caFile));
}

const QStringList FetchmailOptions = {QStringLiteral("--bsmtp"), QStringLiteral("/dev/null"),
                                      QStringLiteral("--nosyslog"), QStringLiteral("--silent")};

void BM_MbsyncPull(benchmark::State& state)
{
    const DelayedRoute route = routeFor(state);
    const QString maildir = QDir(g_work).filePath(QStringLiteral("maildir"));
    const QString rc = mbsyncSettings(QStringLiteral("mbsyncrc"), route.port(), maildir);
    for (auto _ : state) {
        QDir(maildir).removeRecursively(); // outside the child, so not timed
        QDir().mkpath(maildir);
        ChildResult r = runChild(
            {QStringLiteral("mbsync"), QStringLiteral("-q"), QStringLiteral("-c"), rc, QStringLiteral("inbox")});
        const int pulled = int(QDir(maildir + QStringLiteral("/INBOX/new")).entryList(QDir::Files).size()
                               + QDir(maildir + QStringLiteral("/INBOX/cur")).entryList(QDir::Files).size());
        if (pulled != MessageCount)
            r.exitCode = r.exitCode ? r.exitCode : 3;
        report(state, r);
    }
}

void BM_FetchmailImapKeep(benchmark::State& state)
{
    const DelayedRoute route = routeFor(state);
    const QString rc = fetchmailSettings(QStringLiteral("fetchmailrc"), route.port());
    qputenv("FETCHMAILHOME", g_work.toLocal8Bit());
    for (auto _ : state)
        report(state, runChild(QStringList{QStringLiteral("fetchmail"), QStringLiteral("-f"), rc} + FetchmailOptions));
}

// ---- the children ----

int childReceive(int port, const QString& user, const QString& password, const QList<QSslCertificate>& ca)
{
    QSslSocket::supportsSsl(); // the TLS libraries belong to the start, not to the mail
    ImapSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.login = user;
    settings.password = password;
    settings.security.encryption = MailEncryption::Tls;
    settings.security.caCertificates = ca;
    TMailUnitList list;
    const MailSessionResult result = ReceiveIMAPMail(list, settings);
    if (!result.done()) {
        qWarning("%s", qPrintable(result.failure));
        return 1;
    }
    return list.size() == MessageCount ? 0 : 2;
}

int runChildMode(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const int port = QByteArray(argv[3]).toInt();
    const QString user = QString::fromLocal8Bit(argv[4]), password = QString::fromLocal8Bit(argv[5]);
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(QString::fromLocal8Bit(argv[6]));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(config);
    if (mode == QLatin1String("receive"))
        return childReceive(port, user, password, ca);
    return minimalImapDownload(port, user, password) == MessageCount ? 0 : 1;
}

// Keeps the server (and a proxy at 20 ms each way) up for timing the clients from outside.
int serve()
{
    const DelayProxy proxy(quint16(g_server->imapTlsPort()), 20);
    QTextStream out(stdout);
    for (const auto& [name, port] :
         {std::pair{"loopback", g_server->imapTlsPort()}, std::pair{"delay20", int(proxy.port())}}) {
        const QString maildir = QDir(g_work).filePath(QStringLiteral("maildir-%1").arg(QLatin1String(name)));
        out << name << " port " << port << "\n  child: " << g_self << " --child <minimal|receive> " << port << ' '
            << g_server->user() << " '" << g_server->password() << "' " << g_caFile << "\n  mbsync: rm -rf " << maildir
            << " && mbsync -q -c "
            << mbsyncSettings(QStringLiteral("mbsyncrc-%1").arg(QLatin1String(name)), port, maildir) << " inbox"
            << "\n  fetchmail: FETCHMAILHOME=" << g_work << " fetchmail -f "
            << fetchmailSettings(QStringLiteral("fetchmailrc-%1").arg(QLatin1String(name)), port) << ' '
            << FetchmailOptions.join(' ') << "\n";
    }
    out << "Enter stops the server.\n";
    out.flush();
    QTextStream(stdin).readLine();
    return 0;
}

} // namespace

BENCHMARK(BM_MinimalPipelinedImap)->Arg(0)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuilletReceiveImap)->Arg(0)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MbsyncPull)->Arg(0)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// fetchmail marks what it fetched \Seen, so it runs last.
BENCHMARK(BM_FetchmailImapKeep)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchmailImapKeep)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc >= 7 && QByteArray(argv[1]) == "--child")
        return runChildMode(argc, argv);

    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    const bool serving = argc >= 3 && QByteArray(argv[1]) == "--serve";
    QTemporaryDir temporary;
    g_work = serving ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : temporary.path();
    QDir().mkpath(g_work);
    DovecotServer server;
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "dovecot: %s\n", qPrintable(error));
        return 1;
    }
    g_server = &server;
    g_caFile = QDir(g_work).filePath(QStringLiteral("ca.pem"));
    QFile ca(g_caFile);
    ca.open(QIODevice::WriteOnly);
    for (const QSslCertificate& certificate : server.caCertificates())
        ca.write(certificate.toPem());
    ca.close();

    QRandomGenerator random(42);
    qint64 largest = 0;
    for (int i = 0; i < MessageCount; ++i) {
        const QByteArray message = benchmail::makeMessage(i, random);
        g_mailboxBytes += message.size();
        largest = std::max<qint64>(largest, message.size());
        server.addMessage(message);
    }
    fprintf(stderr, "mailbox: %d messages, %.1f MB, largest %.2f MB\n", MessageCount, g_mailboxBytes / 1e6,
            largest / 1e6);
    // dovecot indexes the mailbox at the first session; that is not timed
    if (runChild(childArguments("minimal", server.imapTlsPort())).exitCode != 0)
        fprintf(stderr, "the minimal client failed on the first session\n");
    if (serving)
        return serve();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
