#pragma once
#include "shell/CheckScheduler.h"

#include <QElapsedTimer>
#include <QTimer>

// The real clock of the schedule: a monotonic timer and one single-shot QTimer.
class TimerScheduleClock : public ScheduleClock
{
public:
    TimerScheduleClock();
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    void wakeAfter(qint64 afterMs) override;
    void stop() override { m_timer.stop(); }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};
