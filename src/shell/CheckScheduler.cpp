/*
 * Starts the quiet check from single clock wakes. m_dueAt holds the planned time, arm turns it
 * into a wake, and onWake runs the check, puts it off while the user is busy, or sleeps again when
 * woken early. Nothing is planned while a check runs; its end does that.
 */
#include "shell/CheckScheduler.h"

#include <utility>

CheckScheduler::CheckScheduler(ScheduleClock& clock, std::function<bool()> userBusy, std::function<void()> runCheck)
    : m_clock(clock), m_userBusy(std::move(userBusy)), m_runCheck(std::move(runCheck))
{
    m_clock.setWakeHandler([this] { onWake(); });
}

void CheckScheduler::setIntervalMinutes(int minutes)
{
    m_minutes = qMax(0, minutes);
    if (m_running)
        return; // the end of the running check plans the next one
    planNext();
}

void CheckScheduler::checkNow()
{
    if (m_running)
        return;
    m_dueAt = m_clock.nowMs();
    onWake();
}

void CheckScheduler::checkWhenFree()
{
    if (m_running)
        m_again = true;
    else
        checkNow();
}

bool CheckScheduler::waiting() const
{
    return !m_running && m_dueAt >= 0 && m_clock.nowMs() >= m_dueAt;
}

void CheckScheduler::planNext()
{
    // 30 minutes become 30 * 60 * 1000 = 1800000 ms; widening to qint64 first keeps a large count
    // from overflowing int.
    m_dueAt = m_minutes > 0 ? m_clock.nowMs() + qint64(m_minutes) * 60 * 1000 : -1;
    arm();
}

void CheckScheduler::arm()
{
    if (m_dueAt < 0)
        m_clock.stop();
    else
        m_clock.wakeAfter(qMax<qint64>(0, m_dueAt - m_clock.nowMs()));
}

void CheckScheduler::onWake()
{
    // A wake from the event loop that the running check turns: its end plans the next one.
    if (m_running || m_dueAt < 0)
        return;
    if (m_clock.nowMs() < m_dueAt) {
        arm();
        return;
    }
    if (m_userBusy && m_userBusy()) {
        // m_dueAt stays in the past, so waiting() reports true until a retry finds the user free.
        m_clock.wakeAfter(BusyRetryMs);
        return;
    }
    m_running = true;
    // A destructor does this so that m_running is cleared even when m_runCheck throws.
    struct EndOfCheck
    {
        CheckScheduler& s;
        ~EndOfCheck()
        {
            s.m_running = false;
            if (std::exchange(s.m_again, false)) {
                s.m_dueAt = s.m_clock.nowMs();
                s.arm();
            } else {
                s.planNext();
            }
        }
    } end{*this};
    m_runCheck();
}
