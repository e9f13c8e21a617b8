/*
 * Turns raw messages into mail units on a worker thread and drives an optional progress window.
 * read() queues a message, run() parses it through MailUnitFromMessage, and take() moves finished
 * units into the caller's list. One mutex guards the queue, its byte count, the flags, the
 * finished units and a stored exception, which the caller's next take() rethrows.
 */
#include "MessageIntake.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString ReceivingLabel = QStringLiteral("Mail receiving");
const QString ReceivingTitle = QStringLiteral("MAIL RECEIVING");

} // namespace

qint64 AddCapped(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both numbers have the same sign, so the sign of b alone picks the
    // limit.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// The clamp only keeps the conversion to int defined.
int ProgressPercent(qint64 sum, qint64 total)
{
    if (total == 0)
        return 0;
    const double percent = std::clamp(double(sum) / double(total) * 100.0, -1000.0, 1000.0);
    // In the default rounding mode 1 of 8 (12.5) gives 12 and 3 of 8 (37.5) gives 38.
    return int(std::nearbyint(percent));
}

TMailUnit MailUnitFromMessage(const QString& host, MimeBuffer&& raw)
{
    const MimeContent content = ReadMimeMessage(std::move(raw));
    TMailUnit unit;
    unit.Source = host;
    unit.MessageId = content.messageId;
    unit.FromAddress = content.fromAddress;
    unit.FromName = content.fromName;
    unit.SenderAddress = content.senderAddress;
    unit.SenderName = content.senderName;
    unit.Subject = content.subject;
    if (content.date.isValid())
        unit.Date = content.date;
    unit.Body = content.body;
    return unit;
}

BackgroundReader::BackgroundReader(const QString& host) : m_host(host), m_thread([this] { run(); }) {}

BackgroundReader::~BackgroundReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // run() empties the queue before it heeds m_stop, so the join lasts until every waiting
    // message is read.
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundReader::read(std::unique_ptr<MimeBuffer> raw, const QString& key)
{
    std::unique_lock lock(m_mutex);
    const qsizetype bytes = raw->size();
    // An empty queue takes a message of any size; otherwise one above the limit would wait
    // forever.
    m_changed.wait(lock, [&] { return m_waiting.empty() || m_waitingBytes + bytes <= MaxWaitingBytes; });
    m_waitingBytes += bytes;
    m_waiting.push_back({std::move(raw), key});
    m_changed.notify_all();
}

void BackgroundReader::take(TMailUnitList& list, bool all)
{
    std::unique_lock lock(m_mutex);
    // The message being read is in neither m_waiting nor m_done, so m_busy must be checked too.
    if (all)
        m_changed.wait(lock, [&] { return (m_waiting.empty() && !m_busy) || m_failure; });
    // The exchange clears the failure, so it is thrown once; units already done stay for the next
    // call.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    for (TMailUnit& unit : m_done)
        list.append(std::move(unit));
    m_done.clear();
}

void BackgroundReader::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= next.raw->size();
        m_busy = true;
        m_changed.notify_all();
        // Parsing runs unlocked, so read() and take() can go on meanwhile.
        lock.unlock();
        TMailUnit unit;
        std::exception_ptr failure;
        try {
            unit = MailUnitFromMessage(m_host, std::move(*next.raw));
            unit.Reserved2 = next.key;
        } catch (...) {
            failure = std::current_exception();
        }
        next.raw.reset();
        lock.lock();
        m_busy = false;
        // A failed message leaves no unit, and the loop goes on with the next.
        if (failure)
            m_failure = failure;
        else
            m_done.push_back(std::move(unit));
        m_changed.notify_all();
    }
}

ReceivingProgress::ReceivingProgress(Pop3Progress* progress) : m_progress(progress)
{
    if (m_progress) {
        m_progress->SetProgress(0, ReceivingLabel, ReceivingTitle);
        m_progress->showProgress();
    }
}

ReceivingProgress::~ReceivingProgress()
{
    if (m_progress)
        m_progress->hideProgress();
}

void ReceivingProgress::set(int percent)
{
    if (m_progress)
        m_progress->SetProgress(percent, ReceivingLabel, ReceivingTitle);
}
