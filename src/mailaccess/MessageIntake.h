#pragma once
// What every server session does with the messages it receives: reads them into units beside
// the receiving, and shows how far it has come.
#include "MimeReader.h"
#include "Pop3Mail.h"
#include "records/TMailUnit.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Sizes come from the server and may be near 2^63: sums stop at the largest value instead of
// overflowing.
qint64 AddCapped(qint64 a, qint64 b);
// sum / total x 100, halves to the even one; a size of -1 gives a negative figure that the bar
// shows as 0.
int ProgressPercent(qint64 sum, qint64 total);

// Whether a source's settings lack what every session needs: then nothing is sent.
template <typename Settings>
bool SourceIncomplete(const Settings& settings)
{
    return settings.port == 0 || settings.host.isEmpty() || settings.login.isEmpty() || settings.password.isEmpty();
}

// The result of a session its connection ended early: cancelled, or failed with the reason.
template <typename Connection>
MailSessionResult EndedEarly(const Connection& connection)
{
    MailSessionResult result;
    if (connection.cancelled()) {
        result.status = MailSessionResult::Status::Cancelled;
        return result;
    }
    result.status = MailSessionResult::Status::Failed;
    result.failure = connection.failure();
    result.refusal = connection.certificateRefusal();
    return result;
}

// The unit of one received message, its source named host.
TMailUnit MailUnitFromMessage(const QString& host, MimeBuffer&& raw);

// Reads the received messages into units on a thread of its own while the next ones arrive.
// The units come back in the order the messages were handed over; besides the one being read,
// at most one message or a few megabytes wait, so memory stays bounded.
class BackgroundReader
{
public:
    explicit BackgroundReader(const QString& host);
    ~BackgroundReader();

    // key goes into the unit's Reserved2: what finds the message again on its server.
    void read(std::unique_ptr<MimeBuffer> raw, const QString& key);
    // Appends the units read so far.
    void collect(TMailUnitList& list) { take(list, false); }
    // Waits for every message handed over and appends their units.
    void finish(TMailUnitList& list) { take(list, true); }

private:
    static constexpr qsizetype MaxWaitingBytes = 8 << 20;
    struct Waiting
    {
        std::unique_ptr<MimeBuffer> raw;
        QString key;
    };

    void take(TMailUnitList& list, bool all);
    void run();

    const QString m_host;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Waiting> m_waiting;
    qsizetype m_waitingBytes = 0;
    std::vector<TMailUnit> m_done;
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: started once everything above is made
};

// Whatever way a session ends, the messages received so far are in the list.
struct CollectOnExit
{
    BackgroundReader& reader;
    TMailUnitList& list;
    ~CollectOnExit() noexcept(false)
    {
        if (!std::uncaught_exceptions())
            reader.finish(list);
    }
};

// The progress window of a retrieval, shown while the object lives.
class ReceivingProgress
{
public:
    explicit ReceivingProgress(Pop3Progress* progress);
    ~ReceivingProgress();
    void set(int percent);

private:
    Pop3Progress* m_progress;
};
