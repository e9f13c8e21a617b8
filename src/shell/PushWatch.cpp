/*
 * Runs one low-priority thread for each watched mail folder and reports arrivals and endings as
 * signals. A call to watch compares the wanted folders with the running ones, stops the surplus
 * and starts what is missing. Each thread shares an atomic flag with its entry in the list;
 * raising it asks the thread to stop, and stopping blocks until the thread has finished.
 */
#include "PushWatch.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

bool WatchedFolder::sameAs(const WatchedFolder& other) const
{
    const ImapSettings& a = settings;
    const ImapSettings& b = other.settings;
    // A difference in any field compared here makes watch() replace the running thread; a change
    // elsewhere in the settings leaves it running with the old values.
    return sourceId == other.sourceId && a.host == b.host && a.port == b.port && a.login == b.login
           && a.password == b.password && a.folder == b.folder && a.security.encryption == b.security.encryption
           && a.security.pinnedCertificate == b.security.pinnedCertificate
           && a.security.caCertificates == b.security.caCertificates;
}

PushWatch::PushWatch(ImapIdleTiming timing, QObject* parent) : QObject(parent), m_timing(timing) {}

PushWatch::~PushWatch()
{
    stopAll(m_running);
}

void PushWatch::stopAll(std::vector<Running>& running)
{
    // All flags are raised before the first wait, so the threads wind down side by side instead of
    // one after another.
    for (Running& r : running)
        r.stop->store(true);
    for (Running& r : running) {
        r.thread->wait();
        delete r.thread;
    }
    running.clear();
}

void PushWatch::watch(const QList<WatchedFolder>& folders)
{
    std::vector<Running> kept, stopped;
    for (Running& r : m_running) {
        const bool wanted =
            std::any_of(folders.cbegin(), folders.cend(), [&](const WatchedFolder& f) { return f.sameAs(r.folder); });
        (wanted ? kept : stopped).push_back(std::move(r));
    }
    m_running = std::move(kept);
    // The old threads are finished before new ones start, so a source with changed settings does
    // not have two connections at once.
    stopAll(stopped);
    for (const WatchedFolder& folder : folders) {
        // start() adds to m_running, so a folder listed twice gets one watch.
        const bool running = std::any_of(m_running.cbegin(), m_running.cend(),
                                         [&](const Running& r) { return r.folder.sameAs(folder); });
        if (!running)
            start(folder);
    }
}

QStringList PushWatch::watching() const
{
    QStringList ids;
    // A watch that ended by itself keeps its entry: it is still listed, and watch() does not start
    // it again while its folder stays the same.
    for (const Running& r : m_running)
        ids << r.folder.sourceId;
    return ids;
}

void PushWatch::start(const WatchedFolder& folder)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    PushWatch* self = this; // outlives the thread: the destructor waits for it
    const QString id = folder.sourceId;
    const ImapSettings settings = folder.settings;
    const ImapIdleTiming timing = m_timing;
    QThread* thread = QThread::create([self, stop, id, settings, timing] {
        MailSessionEnvironment environment;
        environment.cancelRequested = [stop] { return stop->load(); };
        auto arrived = [self, id] {
            // Posted to the thread this object lives in, so listeners run there. A call already
            // posted is still delivered after its watch has been stopped.
            QMetaObject::invokeMethod(
                self, [self, id] { emit self->arrived(id); }, Qt::QueuedConnection);
        };
        // The pause between connections, in short steps so a stop is seen at once.
        auto pause = [stop](int ms) {
            // Rounds up to whole steps: 250 ms sleeps three times, 300 ms in all. False tells the
            // caller that a stop cut the pause short or came by its end.
            for (int waited = 0; waited < ms && !stop->load(); waited += 100)
                QThread::msleep(100);
            return !stop->load();
        };
        const ImapIdleEnd end = WatchImapFolder(settings, environment, arrived, pause, timing);
        // An ending that was asked for is not reported.
        if (end.kind != ImapIdleEnd::Kind::Stopped && !stop->load())
            QMetaObject::invokeMethod(
                self, [self, id, why = end.why] { emit self->ended(id, why); }, Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("push ") + id);
    thread->start(QThread::LowPriority);
    m_running.push_back({folder, stop, thread});
}
