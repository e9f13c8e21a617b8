#include "shell/TimerScheduleClock.h"

#include <limits>

TimerScheduleClock::TimerScheduleClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    // Minutes apart: a coarse timer is enough and lets the system bundle wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { wake(); });
}

void TimerScheduleClock::wakeAfter(qint64 afterMs)
{
    // QTimer counts in int; a longer wait wakes early and the scheduler asks again.
    m_timer.start(int(qMin<qint64>(afterMs, std::numeric_limits<int>::max())));
}
