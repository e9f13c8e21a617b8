// Reads an mbox spool of 10,000 messages through the automation layer (ReceiveOutlookMail),
// next to `cat` of the same file in the same run, and deletes 100 of its messages
// (DeleteOutlookMail: lock, read, one rewrite). Usage: bench_mbox [folder].
#include "BenchTimer.h"
#include "mailaccess/OutlookMail.h"

#include "support/AgentStores.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int MessageCount = 10000;
constexpr int DeleteCount = 100;
constexpr int Runs = 3;

// Sorts its own copy, so the caller's list keeps its order. With three runs it returns index 1,
// the middle value; an even count would give the upper of the two middle values. The list must not
// be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double catFile(const QString& path)
{
    return timeTool(QStringLiteral("cat"), {path});
}

void report(const char* what, double secs, double megabytes)
{
    // The deletion is also rated against the size of the whole mailbox, not of the 100 messages
    // removed.
    std::printf("%-40s %8.3f s %9.1f MB/s\n", what, secs, megabytes / secs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString path = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path()) + QStringLiteral("/spool");
    const QStringList files = sampleMessageFiles();
    const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
    QByteArray mailbox;
    QStringList everyHundredth;
    for (int i = 0; i < MessageCount; ++i) {
        // The hash below is taken over exactly the bytes appended to the mailbox, because
        // DeleteOutlookMail is given these hex digests to find its messages.
        const QByteArray entry =
            mboxEntry(agentMessage(files[i % files.size()]), "sender@example.org", first.addSecs(i));
        mailbox += entry;
        // 10000 / 100 is 100, so this picks i = 50, 150, up to 9950: exactly 100 entries spread
        // evenly over the file.
        if (i % (MessageCount / DeleteCount) == 50)
            everyHundredth.append(
                QString::fromLatin1(QCryptographicHash::hash(entry, QCryptographicHash::Sha256).toHex()));
    }
    writeFileBytes(path, mailbox);
    const double megabytes = double(mailbox.size()) / 1e6;
    std::printf("%d messages, %.1f MB\n", MessageCount, megabytes);

    AgentPaths paths;
    paths.mailSpool = path;
    QList<double> cats, reads, deletes;
    for (int run = 0; run < Runs; ++run) {
        // Each run ends with a deletion that shortens the file, so the full mailbox is written
        // again before the next one is timed.
        writeFileBytes(path, mailbox);
        cats.append(catFile(path));

        QElapsedTimer t;
        t.start();
        TMailUnitList list;
        ReceiveOutlookMail(list, paths);
        reads.append(seconds(t));
        if (list.size() != MessageCount)
            std::printf("read %lld messages, expected %d\n", qint64(list.size()), MessageCount);

        // Restarting the timer keeps the read and its count check out of the deletion's time.
        t.start();
        DeleteOutlookMail(everyHundredth, paths);
        deletes.append(seconds(t));
        // This only shows that the file became shorter; it does not count the messages that are
        // gone.
        if (readFileBytes(path).size() >= mailbox.size())
            std::printf("nothing was deleted\n");
    }
    std::printf("median of %d runs\n", Runs);
    report("cat", median(cats), megabytes);
    report("ReceiveOutlookMail", median(reads), megabytes);
    report("DeleteOutlookMail of 100 (one rewrite)", median(deletes), megabytes);
    return 0;
}
