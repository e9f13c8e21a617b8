// Loads, parses, formats and saves a msgstore.vdb of 50,000 messages of about 8 KB, next to
// `cat` and `cp` of the same file. Usage: bench_store [folder] (default: a temporary folder).
#include "BenchTimer.h"
#include "records/Store.h"
#include "records/TMailUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int MessageCount = 50000;

void report(const char* what, double secs, double megabytes)
{
    std::printf("%-28s %8.3f s %9.1f MB/s\n", what, secs, megabytes / secs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + "/msgstore.vdb";
    const QString copy = folder + "/copy.vdb";

    // Bodies of about 8 KB with real line breaks, so the codec has work to do.
    QStringList lines;
    lines.reserve(MessageCount);
    const QString paragraph = QString("The quick brown fox jumps over the lazy dog; ").repeated(2) + "\r\n";
    for (int i = 0; i < MessageCount; ++i) {
        TMailUnit u;
        u.Source = "pop.example.org";
        u.MessageId = QString("<%1@example.org>").arg(i);
        u.FromAddress = "sender@example.org";
        u.FromName = "Sender Name";
        u.Subject = QString("Subject number %1").arg(i);
        u.Date = QDateTime(QDate(2026, 1, 1), QTime(12, 0, i % 60));
        u.Body = paragraph.repeated(8000 / paragraph.size());
        u.Category = CategorySpam;
        lines.append(MailUnitToStr(u));
    }
    SaveStore(path, lines);
    lines.clear();
    const double mb = double(QFileInfo(path).size()) / 1e6;
    std::printf("msgstore.vdb: %d messages, %.1f MB\n", MessageCount, mb);

    timeTool("cat", {path}); // warm the page cache for every reader alike
    report("cat", timeTool("cat", {path}), mb);
    report("cp", timeTool("cp", {path, copy}), mb);

    QElapsedTimer t;
    t.start();
    QStringList loaded;
    LoadStore(path, loaded);
    report("load", seconds(t), mb);
    t.restart();
    TMailUnitList units;
    units.reserve(loaded.size());
    TMailUnit scratch;
    for (const QString& line : loaded) {
        StrToMailUnit(scratch, line);
        units.append(scratch);
    }
    report("parse", seconds(t), mb);
    t.restart();
    QStringList out;
    out.reserve(units.size());
    for (const TMailUnit& u : units)
        out.append(MailUnitToStr(u));
    report("format", seconds(t), mb);
    t.restart();
    SaveStore(path, out);
    report("save", seconds(t), mb);
    return out.size() == MessageCount ? 0 : 1;
}
