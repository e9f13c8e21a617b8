#pragma once
#include <QtGlobal>
#include <functional>

// Time and waking for the scheduled check. The window uses TimerScheduleClock; tests turn a
// clock of their own by hand, so no test waits for real time.
class ScheduleClock
{
public:
    virtual ~ScheduleClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 nowMs() const = 0;
    // Calls the wake handler once, afterMs from now; replaces the wake asked for before.
    virtual void wakeAfter(qint64 afterMs) = 0;
    // Forgets the wake asked for.
    virtual void stop() = 0;
    void setWakeHandler(std::function<void()> handler) { m_wake = std::move(handler); }

protected:
    void wake()
    {
        if (m_wake)
            m_wake();
    }

private:
    std::function<void()> m_wake;
};

// Starts the quiet check every N minutes. A check that falls due while the user works (a
// command runs, a dialog or an editing screen is open) waits until the user is done; a check
// never starts while another one runs; the next one falls due N minutes after the last ended.
class CheckScheduler
{
public:
    // How often a due check looks again whether the user is done.
    static constexpr qint64 BusyRetryMs = 5000;

    // userBusy: true while the user works in the window. runCheck: one quiet check, returning
    // when it is over (it may turn the event loop meanwhile).
    CheckScheduler(ScheduleClock& clock, std::function<bool()> userBusy, std::function<void()> runCheck);

    // 0 or less: off. A new interval counts from now.
    void setIntervalMinutes(int minutes);
    int intervalMinutes() const { return m_minutes; }
    // A check as soon as the user is not busy, whatever the interval; nothing while one runs.
    void checkNow();
    // As checkNow, but one asked for while a check runs follows it: news arrived during that
    // check may have come after its source was read.
    void checkWhenFree();
    bool running() const { return m_running; }
    // A check is due and waits for the user.
    bool waiting() const;

private:
    void onWake();
    void planNext();
    void arm();

    ScheduleClock& m_clock;
    std::function<bool()> m_userBusy;
    std::function<void()> m_runCheck;
    int m_minutes = 0;
    qint64 m_dueAt = -1; // -1: nothing planned
    bool m_running = false;
    bool m_again = false; // a check follows the running one
};
