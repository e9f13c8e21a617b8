// POP3 retrieval and deletion against a private dovecot: Quillet's client next to fetchmail and
// a minimal pipelined client that only downloads. Each client runs in a child process, so wall
// time, CPU time and peak memory (max RSS) are the child's own. Figures: bench/README.md.
//
//   bench_pop3 [--benchmark_...]        (needs dovecot and fetchmail, as the tests do)
//   bench_pop3 --pairs [ROUNDS]         Quillet's check and deletion beside their floors, by turns
#include "mailaccess/Pop3Mail.h"
#include "support/DovecotServer.h"
#include "BenchMail.h"
#include "DelayProxy.h"
#include "MinimalPop3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr int MessageCount = 2000;
constexpr int DeleteCount = 100;

// Points at the server object local to main and is set in the parent only. A child process finds
// it null and gets the port and login through its arguments.
DovecotServer* g_server = nullptr;
QString g_caFile;
QString g_self;
qint64 g_mailboxBytes = 0;
qint64 g_largest = 0;

using benchmail::ChildResult;
using benchmail::makeMessage;
using benchmail::runChild;

void report(benchmark::State& state, const ChildResult& r)
{
    benchmail::report(state, r, g_mailboxBytes);
}

// The order is a contract with runChildMode: after the program come --child, mode, port, user,
// password and CA file as argv[1] to argv[6]. Port 0 stands for the server's own port, without a
// proxy.
QStringList childArguments(const char* mode, int port = 0)
{
    return {g_self,
            QStringLiteral("--child"),
            QLatin1String(mode),
            QString::number(port ? port : g_server->plainPort()),
            g_server->user(),
            g_server->password(),
            g_caFile};
}

// The server's port, or a proxy in front of it: the argument is the delay each way in
// milliseconds, 0 for loopback itself.
DelayedRoute routeFor(const benchmark::State& state)
{
    // The delay applies in each direction, so an argument of 20 makes a 40 ms round trip.
    return DelayedRoute(quint16(g_server->plainPort()), int(state.range(0)));
}

void runAtDistance(benchmark::State& state, const char* mode)
{
    // The route is made once and kept for all iterations, since each child connects through its
    // port.
    const DelayedRoute route = routeFor(state);
    for (auto _ : state)
        report(state, runChild(childArguments(mode, route.port())));
}

void BM_QuilletReceive(benchmark::State& state)
{
    runAtDistance(state, "receive");
}

void BM_MinimalPipelinedDownload(benchmark::State& state)
{
    runAtDistance(state, "minimal");
}

void BM_FetchmailKeep(benchmark::State& state)
{
    const DelayedRoute route = routeFor(state);
    QTemporaryDir home;
    const QString rc = home.filePath(QStringLiteral("fetchmailrc"));
    QFile file(rc);
    file.open(QIODevice::WriteOnly);
    // The port is filled in first; the other three values go in with a single arg call, so a
    // percent sign inside the user name or password is not taken for a placeholder. The keep
    // option leaves the mail on the server and fetchall takes seen messages too, so each iteration
    // downloads the whole mailbox.
    file.write(
        QStringLiteral("set no syslog\npoll localhost with proto POP3 port %1 user \"%2\" there with password \"%3\""
                       " is root here options keep fetchall sslproto tls1.2+ sslcertck sslcertfile \"%4\"\n")
            .arg(route.port())
            .arg(g_server->user(), g_server->password(), g_caFile)
            .toUtf8());
    file.close();
    // fetchmail refuses a control file that others can access, and this one holds the password.
    QFile::setPermissions(rc, QFile::ReadOwner | QFile::WriteOwner);
    // The child inherits this variable, so fetchmail keeps its own state files in the temporary
    // folder and not in the user's home.
    qputenv("FETCHMAILHOME", home.path().toLocal8Bit());
    for (auto _ : state)
        report(state,
               runChild({QStringLiteral("fetchmail"), QStringLiteral("-f"), rc, QStringLiteral("--bsmtp"),
                         QStringLiteral("/dev/null"), QStringLiteral("--nosyslog"), QStringLiteral("--silent")}));
}

// The Message-IDs a deletion round asks for: 100 spread over the 2,000.
QSet<QByteArray> doomedIds()
{
    QSet<QByteArray> ids;
    // The step is 2000 / 100 = 20, which gives the numbers 3, 23, 43, up to 1983. The text must
    // match the Message-ID of the generated messages exactly, or nothing is found to delete.
    for (int i = 0; i < DeleteCount; ++i)
        ids.insert("<bench." + QByteArray::number(i * (MessageCount / DeleteCount) + 3) + "@example.org>");
    return ids;
}

QList<QByteArray> g_mailbox; // every message as first added

// Returns what stands between the first "Message-ID: " (12 characters, matched with case) and the
// end of that line, or an empty array if there is no such header.
QByteArray messageIdOf(const QByteArray& raw)
{
    const qsizetype at = raw.indexOf("Message-ID: ");
    return at < 0 ? QByteArray() : raw.mid(at + 12, raw.indexOf("\r\n", at) - at - 12);
}

// Puts back what the last round deleted, so every round deletes the same 100 of 2,000.
void refillMailbox()
{
    // A full count is taken as proof that nothing is missing, which spares fetching and comparing
    // all messages when the last run deleted none.
    if (g_server->messageCount() == MessageCount)
        return;
    QSet<QByteArray> present;
    for (const QByteArray& raw : g_server->messages())
        present.insert(messageIdOf(raw));
    for (const QByteArray& raw : g_mailbox)
        if (!present.contains(messageIdOf(raw)))
            g_server->addMessage(raw);
}

void BM_QuilletDelete100(benchmark::State& state)
{
    const DelayedRoute route = routeFor(state);
    for (auto _ : state) {
        state.PauseTiming();
        refillMailbox();
        state.ResumeTiming();
        ChildResult r = runChild(childArguments("delete", route.port()));
        report(state, r);
        // report works out a rate from the size of the whole mailbox, which means nothing for a
        // deletion. The counter has to be erased after report has set it, in each iteration.
        state.counters.erase("MB/s");
    }
}

// ---- the children ----

long g_startRss = 0;         // KB
// Filled by runChildMode before a client starts; benchSettings passes it on as the authority to
// accept.
QList<QSslCertificate> g_ca; // the test server's own certificate authority

Pop3Settings benchSettings(int port, const QString& user, const QString& password)
{
    Pop3Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.login = user;
    settings.password = password;
    settings.security.caCertificates = g_ca;
    return settings;
}

int childReceive(int port, const QString& user, const QString& password)
{
    QSslSocket::supportsSsl(); // the TLS libraries belong to the start, not to the mail
    // ru_maxrss is a high-water mark that never falls, so the starting value must be taken before
    // any mail is read. Linux gives it in KB.
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    g_startRss = start.ru_maxrss;
    TMailUnitList list;
    const MailSessionResult result = ReceivePOP3Mail(list, benchSettings(port, user, password));
    if (!result.done()) {
        qWarning("%s", qPrintable(result.failure));
        return 1;
    }
    // What the goal allows above the process's start: the list itself (its strings as allocated)
    // plus twice the largest message.
    auto stringBytes = [](const QString& text) { return text.isNull() ? 0 : 2 * text.capacity() + 32; };
    // Capacity is counted and not size, because spare room is allocated memory too. Each non-null
    // string adds two bytes per character of capacity plus 32: a capacity of 100 counts as 232
    // bytes.
    qint64 listBytes = list.capacity() * qint64(sizeof(TMailUnit));
    for (const TMailUnit& unit : list)
        for (const QString* text : {&unit.Source, &unit.MessageId, &unit.FromAddress, &unit.FromName,
                                    &unit.SenderAddress, &unit.SenderName, &unit.Subject, &unit.Body})
            listBytes += stringBytes(*text);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Read while the list is still alive. arena plus hblkhd is what malloc holds from the system,
    // and uordblks is the part in use, so the gap between them is memory freed but kept.
    const struct mallinfo2 heap = mallinfo2();
    fprintf(stderr,
            "receive: %lld units, list %.1f MB, start RSS %.1f MB, peak RSS %.1f MB, heap %.1f MB in use %.1f MB\n",
            static_cast<long long>(list.size()), listBytes / 1e6, g_startRss / 1024.0, usage.ru_maxrss / 1024.0,
            (heap.arena + heap.hblkhd) / 1e6, heap.uordblks / 1e6);
    // At least 1,900 messages are enough, because an earlier deletion round may have left the
    // mailbox 100 short. Exit code 2 tells a short list from a failed session, which gives 1.
    return list.size() >= MessageCount - DeleteCount ? 0 : 2;
}

int childDelete(int port, const QString& user, const QString& password)
{
    QList<Pop3Message> messages;
    for (const QByteArray& id : doomedIds())
        messages.append({QString::fromLatin1(id), QString()});
    const MailSessionResult result = DeletePOP3Mail(messages, benchSettings(port, user, password));
    // A finished session is not enough: one message reported as not deleted makes the child fail.
    return result.done() && !result.deleted.contains(false) ? 0 : 1;
}

int childMinimal(int port, const QString& user, const QString& password)
{
    return minimalPipelinedDownload(port, user, password) >= 0 ? 0 : 1;
}

int childMinimalDelete(int port, const QString& user, const QString& password)
{
    // The count must be exactly 100, so this fails if the mailbox was not refilled after an
    // earlier deletion.
    return minimalPipelinedDelete(port, user, password, doomedIds()) == DeleteCount ? 0 : 1;
}

int runChildMode(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const int port = QByteArray(argv[3]).toInt();
    const QString user = QString::fromLocal8Bit(argv[4]), password = QString::fromLocal8Bit(argv[5]);
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(QString::fromLocal8Bit(argv[6]));
    // The certificates are needed twice: g_ca goes into the settings of Quillet's client, while
    // the minimal client is handed none and depends on the default configuration. That default
    // must be set before a socket is created, since a socket copies it at that moment.
    g_ca = ca;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(config);
    if (mode == QLatin1String("receive"))
        return childReceive(port, user, password);
    if (mode == QLatin1String("delete"))
        return childDelete(port, user, password);
    if (mode == QLatin1String("minimal-delete"))
        return childMinimalDelete(port, user, password);
    // An unknown mode also ends up here and runs the minimal download.
    return childMinimal(port, user, password);
}

// ---- pairs: Quillet and its floor by turns, for figures that hold on a shared machine ----

double median(QList<double> values)
{
    // An even count averages the two middle values: 1, 2, 4, 9 gives 3. An empty list gives 0.
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    file.open(QIODevice::ReadOnly);
    // The first three fields are the load averages over 1, 5 and 15 minutes. If the file can't be
    // read, the result is an empty string.
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

// Each round runs the client and its floor one after the other (which goes first alternates),
// each after the mailbox is made whole again; medians of the wall and CPU times and of the
// ratio within each round.
void runPairs(int rounds)
{
    struct Case
    {
        const char* name;
        const char* client;
        const char* floor;
        // One way, so 20 here is the 40 ms round trip in the name.
        int delayMs;
    };
    const Case cases[] = {
        {"check, loopback", "receive", "minimal", 0},
        {"check, 40 ms round trip", "receive", "minimal", 20},
        {"deletion walk, loopback", "delete", "minimal-delete", 0},
        {"deletion walk, 40 ms round trip", "delete", "minimal-delete", 20},
    };
    printf("%-32s %12s %12s %10s %10s %20s  load before / after\n", "case", "client wall", "floor wall", "client cpu",
           "floor cpu", "ratio (min-max)");
    for (const Case& c : cases) {
        const QString loadBefore = loadAverage();
        const DelayedRoute route(quint16(g_server->plainPort()), c.delayMs);
        const int port = route.port();
        QList<double> wallA, wallB, cpuA, cpuB, ratios;
        int failures = 0;
        for (int round = 0; round < rounds; ++round) {
            ChildResult a, b;
            for (int turn = 0; turn < 2; ++turn) {
                // In round 0 the client runs on turn 0 and the floor on turn 1; in round 1 the
                // comparison flips and the floor goes first. Neither side always gains from
                // running second.
                const bool clientNow = (turn == 0) == (round % 2 == 0);
                // Done before each turn and not once a round, as the first of two deletion runs
                // would leave the second nothing to delete.
                refillMailbox();
                const ChildResult r = runChild(childArguments(clientNow ? c.client : c.floor, port));
                (clientNow ? a : b) = r;
            }
            // Failed runs are counted, up to two a round, but their times stay in the medians. A
            // row that ends with a failure count should be read with that in mind.
            failures += (a.exitCode != 0) + (b.exitCode != 0);
            wallA << a.wallSeconds;
            wallB << b.wallSeconds;
            cpuA << a.cpuSeconds;
            cpuB << b.cpuSeconds;
            // Dividing within the round lets a slow spell of the machine weigh on both sides: 3 s
            // against 2 s gives 1.5. The median of these ratios can differ from the ratio of the
            // two medians.
            ratios << a.wallSeconds / b.wallSeconds;
        }
        // These are iterators into ratios, dereferenced in the printf below, so at least one round
        // is required; main ensures it.
        const auto [low, high] = std::minmax_element(ratios.cbegin(), ratios.cend());
        printf("%-32s %11.3fs %11.3fs %9.3fs %9.3fs %7.2f (%.2f-%.2f)  %s / %s%s\n", c.name, median(wallA),
               median(wallB), median(cpuA), median(cpuB), median(ratios), *low, *high, qPrintable(loadBefore),
               qPrintable(loadAverage()),
               failures ? qPrintable(QStringLiteral("  (%1 runs failed)").arg(failures)) : "");
        // Shows each finished case at once, even when the output goes to a file or pipe.
        fflush(stdout);
    }
}

} // namespace

// The argument is the delay each way in milliseconds. The iteration count is fixed, so the library
// does not repeat these long runs until its own minimum time is reached, and the manual time is
// the one each iteration reports.
BENCHMARK(BM_MinimalPipelinedDownload)
    ->Arg(0)
    ->Arg(20)
    ->Arg(50)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuilletReceive)->Arg(0)->Arg(20)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchmailKeep)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchmailKeep)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuilletDelete100)->Arg(0)->Arg(20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come first: a child that went past this point would start a server of its own and fill
    // another mailbox.
    if (argc >= 7 && QByteArray(argv[1]) == "--child")
        return runChildMode(argc, argv);

    QCoreApplication app(argc, argv);
    // The children are this same program, started again by its full path.
    g_self = QCoreApplication::applicationFilePath();
    DovecotServer server;
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "dovecot: %s\n", qPrintable(error));
        return 1;
    }
    g_server = &server;
    QTemporaryDir dir;
    g_caFile = dir.filePath(QStringLiteral("ca.pem"));
    QFile ca(g_caFile);
    ca.open(QIODevice::WriteOnly);
    for (const QSslCertificate& certificate : server.caCertificates())
        ca.write(certificate.toPem());
    // Closing flushes the file, which the children read; it has to happen before the first
    // runChild.
    ca.close();

    // The fixed seed yields the same messages in every run, so figures from different runs
    // compare.
    QRandomGenerator random(42);
    for (int i = 0; i < MessageCount; ++i) {
        const QByteArray message = makeMessage(i, random);
        g_mailboxBytes += message.size();
        g_largest = std::max<qint64>(g_largest, message.size());
        server.addMessage(message);
        g_mailbox.append(message);
    }
    fprintf(stderr, "mailbox: %d messages, %.1f MB, largest %.2f MB\n", MessageCount, g_mailboxBytes / 1e6,
            g_largest / 1e6);
    runChild(childArguments("minimal")); // let dovecot index the mailbox before anything is timed

    if (argc >= 2 && QByteArray(argv[1]) == "--pairs") {
        // Nine rounds by default. Text that is not a number reads as 0 and is raised to one round.
        runPairs(argc >= 3 ? std::max(1, QByteArray(argv[2]).toInt()) : 9);
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
