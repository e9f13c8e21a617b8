// A full quillet-check of 2,000 messages from dovecot, next to fetchmail reading the same
// mailbox in the same run (both keep the mail on the server, both verify the certificate).
// Usage: bench_check [runs] (default 3). Prints the fastest and the median run of each.
#include "support/AgentStores.h"
#include "support/DovecotServer.h"
#include "records/RPOP3Host.h"
#include "records/RunState.h"
#include "records/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Fills one mailbox on a private dovecot, then lets three set-ups read it in sequence:
// quillet-check from stores saved in a temporary folder, and fetchmail with two rc files that
// differ only in delivery. Nothing may remove mail along the way, since each run has to find the
// full mailbox. timeRuns measures a whole process from start to exit, and main prints its Timing
// values as a Markdown table.
constexpr int MessageCount = 2000;

const char* const CorpusFiles[] = {"alternative-qp.eml",         "base64-latin1.eml",          "mixed-attachments.eml",
                                   "only-attachments.eml",       "plain-8bit-undeclared.eml",  "agents/plain.eml",
                                   "agents/two-attachments.eml", "agents/html-alternative.eml"};

// The corpus messages in turn, each with a Message-ID of its own.
QByteArray nthMessage(int n)
{
    // Built on the first call only, so the files are read once however many messages are made.
    static QList<QByteArray> corpus = [] {
        QList<QByteArray> messages;
        for (const char* name : CorpusFiles)
            messages.append(
                readFileBytes(QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/") + QLatin1String(name)));
        return messages;
    }();
    // With eight files each one serves 250 of the 2,000 messages; n = 10 gives 10 % 8 = 2, the
    // mixed-attachments file, under the ID bench.10.
    QByteArray raw = corpus[n % corpus.size()];
    return "Message-ID: <bench." + QByteArray::number(n) + "@example.org>\r\n" + raw;
}

struct Timing
{
    double best = 1e9, median = 0;
    QByteArray lastOut, lastErr;
    int exitCode = 0;
};

// Needs runs of at least 1, because first() and the median index assume a non-empty list; main
// clamps its argument for this. Output and exit code are those of the last run.
Timing timeRuns(int runs, const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QList<double> seconds;
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(program, args);
        // No time limit: -1 waits until the program ends, while QProcess collects its output, so a
        // full pipe does not stall it.
        process.waitForFinished(-1);
        seconds.append(double(timer.nsecsElapsed()) / 1e9);
        timing.lastOut = process.readAllStandardOutput();
        timing.lastErr = process.readAllStandardError();
        timing.exitCode = process.exitCode();
    }
    std::sort(seconds.begin(), seconds.end());
    timing.best = seconds.first();
    // The middle of the sorted times: index 1 of 3 runs. For an even count it is the slower of the
    // two middle ones, index 2 of 4.
    timing.median = seconds[seconds.size() / 2];
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    DovecotServer server;
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "dovecot: %s\n", qPrintable(error));
        return 1;
    }
    qint64 bytes = 0;
    for (int i = 0; i < MessageCount; ++i) {
        const QByteArray raw = nthMessage(i);
        bytes += raw.size();
        server.addMessage(raw);
    }

    // Holds the stores, certificate and rc files, and is deleted with them when main returns.
    QTemporaryDir folder;
    RunState state;
    state.setFolder(folder.path());
    RPOP3Host source;
    source.Id = QStringLiteral("0101001ben");
    source.Host = server.host();
    source.Port = server.plainPort();
    source.Login = server.user();
    source.Password = server.password();
    source.Active = QStringLiteral("yes");
    SaveStore(state.SourceListPath, {POP3HostToStr(source)});
    // Both local mail paths name an entry that is not created here, so the POP3 source is the only
    // mail to read.
    SaveStore(state.SettingsPath,
              {QStringLiteral("MaildirPath=") + folder.filePath("none"),
               QStringLiteral("MailSpoolPath=") + folder.filePath("none"), QStringLiteral("Password=tulip")});
    const QString ca = folder.filePath("ca.pem");
    QByteArray pem;
    for (const QSslCertificate& c : server.caCertificates())
        pem += c.toPem();
    writeFileBytes(ca, pem);

    // Delivery through an MDA forks a shell per message; batch SMTP into /dev/null does not.
    auto fetchmailrc = [&](const QString& name, const QString& delivery) {
        const QString rc = folder.filePath(name);
        // keep leaves the mail on the server for the next run, and fetchall takes messages already
        // seen too. The last arg call fills %3 to %6 in one pass, so a percent sign in the
        // password is not taken for a placeholder.
        writeFileBytes(rc,
                       QStringLiteral("set no bouncemail\n"
                                      "poll %1 protocol POP3 port %2 user \"%3\" password \"%4\"\n"
                                      "  keep fetchall sslcertck sslcommonname \"localhost\" sslcertfile \"%5\" %6\n")
                           .arg(server.host())
                           .arg(server.plainPort())
                           .arg(server.user(), server.password(), ca, delivery)
                           .toUtf8());
        // fetchmail refuses an rc file that other users can access.
        QFile::setPermissions(rc, QFile::ReadOwner | QFile::WriteOwner);
        return rc;
    };
    const QString mdaRc = fetchmailrc(QStringLiteral("fetchmailrc-mda"), QStringLiteral("mda \"cat >/dev/null\""));
    const QString bsmtpRc = fetchmailrc(QStringLiteral("fetchmailrc-bsmtp"), QStringLiteral("bsmtp /dev/null"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps fetchmail's own files out of the user's home.
    env.insert(QStringLiteral("FETCHMAILHOME"), folder.path());

    const QString check = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/quillet-check");
    // The first of these runs also opens the mailbox for the first time, so dovecot's indexing
    // falls into its time.
    const Timing ours = timeRuns(runs, check, {"--folder", folder.path(), "--json", "--ca-file", ca}, env);
    // nodetach keeps fetchmail in the foreground, so the process timed is the one doing the work.
    const QStringList quiet{"--nosyslog", "--nodetach", "--silent"};
    const Timing mda = timeRuns(runs, QStringLiteral("fetchmail"), QStringList{"-f", mdaRc} + quiet, env);
    const Timing bsmtp = timeRuns(runs, QStringLiteral("fetchmail"), QStringList{"-f", bsmtpRc} + quiet, env);

    // Counts line ends, taking one line of output per message.
    const int printed = int(ours.lastOut.count('\n'));
    printf("%d messages, %.1f MB in the mailbox; %d runs each\n", MessageCount, double(bytes) / 1e6, runs);
    printf("| program | fastest | median | exit |\n|---|---|---|---|\n");
    printf("| quillet-check --json (%d messages printed) | %.2f s | %.2f s | %d |\n", printed, ours.best, ours.median,
           ours.exitCode);
    printf("| fetchmail, keep, fetchall, mda \"cat >/dev/null\" | %.2f s | %.2f s | %d |\n", mda.best, mda.median,
           mda.exitCode);
    printf("| fetchmail, keep, fetchall, bsmtp /dev/null | %.2f s | %.2f s | %d |\n", bsmtp.best, bsmtp.median,
           bsmtp.exitCode);
    // Pointers spare a copy of the captured output.
    for (const auto& [name, timing] :
         {std::pair{"quillet-check", &ours}, {"fetchmail (mda)", &mda}, {"fetchmail (bsmtp)", &bsmtp}})
        if (timing->exitCode != 0)
            fprintf(stderr, "%s: %s\n", name, timing->lastErr.constData());
    return 0;
}
