// Deletes many messages from a 1,500-message Maildir through the Simple MAPI layer: 1,000 and
// 923 of them, chosen at random (fixed seed). For each, the time of DeleteMapiMail and the
// longest gap between two turns of the event loop (a 1 ms timer that fires only when the loop
// runs), next to the walk as it was first written: started again from the first message after
// every deletion, comparing every message again, with no turn of the event loop. Then a Maildir
// of 20,000 with every message, and every other one, deleted by DeleteMapiMail.
// Usage: bench_maildir_delete [folder] (default: a temporary folder).
#include "BenchTimer.h"
#include "mailaccess/MapiLayer.h"
#include "mailaccess/MapiMail.h"

#include "support/AgentStores.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

int MessageCount = 1500;

// The walk before it kept what it had read.
bool restartingWalk(const QStringList& ids, const AgentPaths& paths)
{
    SimpleMapi mapi(paths);
    LHANDLE session = 0;
    if (mapi.MAPILogon(0, nullptr, nullptr, MAPI_USE_DEFAULT, 0, &session) != SUCCESS_SUCCESS)
        return false;
    const FLAGS flags = MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID;
    char id[MapiMessageIdLength + 1] = {};
    auto first = [&] { return mapi.MAPIFindNext(session, 0, nullptr, "", flags, 0, id); };
    auto deleteIfListed = [&](const QString& entry) {
        if (id[0] == '\0' || QString::fromUtf8(id) != entry)
            return false;
        mapi.MAPIDeleteMail(session, 0, id, 0, 0);
        return true;
    };
    ULONG found = first();
    while (found == SUCCESS_SUCCESS) {
        for (const QString& entry : ids)
            if (deleteIfListed(entry))
                first();
        char seed[MapiMessageIdLength + 1];
        std::copy(std::begin(id), std::end(id), seed);
        found = mapi.MAPIFindNext(session, 0, nullptr, seed, flags, 0, id);
    }
    if (first() == SUCCESS_SUCCESS)
        for (const QString& entry : ids)
            if (deleteIfListed(entry))
                break;
    mapi.MAPILogoff(session, 0, 0, 0);
    return true;
}

QStringList fillMaildir(const QString& root)
{
    QDir(root).removeRecursively();
    makeMaildir(root);
    const QStringList files = sampleMessageFiles();
    QStringList names;
    for (int i = 0; i < MessageCount; ++i)
        names.append(deliverToMaildir(root, agentMessage(files[i % files.size()]), 1765000000 + i, i));
    return names;
}

struct Run
{
    double seconds = 0;
    double longestGapMs = 0;
    int left = 0;
};

Run measure(const std::function<void()>& work, const QString& root)
{
    QElapsedTimer sinceTurn;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.start();
    });
    ticker.start();
    QElapsedTimer t;
    t.start();
    sinceTurn.start();
    work();
    longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
    Run run;
    run.seconds = seconds(t);
    run.longestGapMs = longest;
    run.left = int(QDir(root + QStringLiteral("/new")).entryList(QDir::Files).size()
                   + QDir(root + QStringLiteral("/cur")).entryList(QDir::Files).size());
    return run;
}

void report(const char* what, int count, const Run& run)
{
    std::printf("%-34s %5d of %d: %8.3f s, longest gap between event-loop turns %8.1f ms, %d left\n", what, count,
                MessageCount, run.seconds, run.longestGapMs, run.left);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString root = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path()) + QStringLiteral("/Maildir");
    AgentPaths paths;
    paths.maildir = root;

    for (int count : {1000, 923}) {
        for (bool before : {true, false}) {
            QStringList ids = fillMaildir(root);
            QRandomGenerator random(count);
            std::shuffle(ids.begin(), ids.end(), random);
            ids = ids.mid(0, count);
            const Run run = measure([&] { before ? restartingWalk(ids, paths) : DeleteMapiMail(ids, paths); }, root);
            report(before ? "restart walk, every message again" : "DeleteMapiMail", count, run);
        }
    }
    // A large Maildir with every message ticked, or every other one.
    MessageCount = 20000;
    for (int step : {1, 2}) {
        QStringList ids;
        const QStringList names = fillMaildir(root);
        for (int i = 0; i < names.size(); i += step)
            ids.append(names[i]);
        const Run run = measure([&] { DeleteMapiMail(ids, paths); }, root);
        report("DeleteMapiMail", int(ids.size()), run);
    }
    return 0;
}
