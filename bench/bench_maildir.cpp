// Reads a Maildir of 10,000 messages through the Simple MAPI layer (ReceiveMapiMail), next to
// `cat` of the same files in the same run. Usage: bench_maildir [folder] (default: a
// temporary folder).
#include "BenchTimer.h"
#include "mailaccess/MapiMail.h"

#include "support/AgentStores.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int MessageCount = 10000;

double catAll(const QString& root)
{
    // The shell is there to expand the patterns, which are relative to root. A pattern that
    // matches nothing reaches cat as literal text; cat then prints an error for it and goes on
    // with the other folder.
    return timeTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat new/* cur/*")}, root);
}

double receive(const AgentPaths& paths, qsizetype* count)
{
    QElapsedTimer t;
    t.start();
    TMailUnitList list;
    ReceiveMapiMail(list, paths);
    // The clock is read before the list is counted and freed, so neither cost is part of the
    // figure.
    const double s = seconds(t);
    *count = list.size();
    return s;
}

void report(const char* what, double secs, double megabytes)
{
    // Both rates use the planned MessageCount and not the number read: 2 s gives 200 us/message
    // for 10,000 messages.
    std::printf("%-40s %8.3f s %9.1f MB/s %8.1f us/message\n", what, secs, megabytes / secs, secs * 1e6 / MessageCount);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString root = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path()) + QStringLiteral("/Maildir");
    makeMaildir(root);
    const QStringList files = sampleMessageFiles();
    qint64 bytes = 0;
    for (int i = 0; i < MessageCount; ++i) {
        // The sample files are used in rotation: with 7 of them, message 7 takes file 0 again. An
        // empty sample list would divide by zero here.
        const QByteArray message = agentMessage(files[i % files.size()]);
        deliverToMaildir(root, message, 1765000000 + i, i);
        bytes += message.size();
    }
    const double megabytes = double(bytes) / 1e6;
    std::printf("%d messages, %.1f MB\n", MessageCount, megabytes);

    AgentPaths paths;
    paths.maildir = root;
    qsizetype count = 0;
    // The order of the four timings matters: as the labels say, the first read takes the messages
    // from new/ to cur/, and the later pair measures that state.
    report("cat (all in new/)", catAll(root), megabytes);
    report("ReceiveMapiMail, first read (marks seen)", receive(paths, &count), megabytes);
    if (count != MessageCount)
        std::printf("read %lld messages, expected %d\n", qint64(count), MessageCount);
    report("cat (all in cur/)", catAll(root), megabytes);
    report("ReceiveMapiMail, read again", receive(paths, &count), megabytes);
    return 0;
}
