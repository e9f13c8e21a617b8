// The check on a schedule, driven by a clock turned by hand: no test waits for real time.
#include "shell/CheckScheduler.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 Minute = 60 * 1000;

// A clock that moves only when the test moves it, firing the wake it was asked for on the way.
class HandClock : public ScheduleClock
{
public:
    qint64 nowMs() const override { return m_now; }
    void wakeAfter(qint64 afterMs) override { m_wakeAt = m_now + afterMs; }
    void stop() override { m_wakeAt = -1; }

    // A wake may advance the clock further itself (the event loop turning inside a check).
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        while (m_wakeAt >= 0 && m_wakeAt <= target) {
            m_now = std::max(m_now, m_wakeAt);
            m_wakeAt = -1;
            wake();
        }
        m_now = std::max(m_now, target);
    }
    bool armed() const { return m_wakeAt >= 0; }

private:
    qint64 m_now = 1000;
    qint64 m_wakeAt = -1;
};

struct Schedule
{
    HandClock clock;
    bool busy = false;
    int started = 0;
    int running = 0;
    int mostAtOnce = 0;
    std::function<void()> duringCheck; // what happens while a check runs
    CheckScheduler scheduler{clock, [this] { return busy; },
                             [this] {
                                 ++started;
                                 mostAtOnce = std::max(mostAtOnce, ++running);
                                 if (duringCheck)
                                     duringCheck();
                                 --running;
                             }};
};

TEST(CheckScheduler, StartsWhenDueAndThenEveryInterval)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.clock.advance(10 * Minute - 1);
    EXPECT_EQ(s.started, 0);
    s.clock.advance(1);
    EXPECT_EQ(s.started, 1);
    s.clock.advance(10 * Minute);
    EXPECT_EQ(s.started, 2);
    s.clock.advance(60 * Minute);
    EXPECT_EQ(s.started, 8);
}

TEST(CheckScheduler, ANewIntervalCountsFromNow)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.clock.advance(8 * Minute);
    s.scheduler.setIntervalMinutes(5);
    s.clock.advance(5 * Minute - 1);
    EXPECT_EQ(s.started, 0);
    s.clock.advance(1);
    EXPECT_EQ(s.started, 1);
}

TEST(CheckScheduler, WaitsWhileTheUserWorksThenRunsOnce)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.busy = true;
    s.clock.advance(10 * Minute);
    EXPECT_EQ(s.started, 0);
    EXPECT_TRUE(s.scheduler.waiting());
    s.clock.advance(3 * 60 * Minute); // a dialog left open for hours: still one check due, no pile
    EXPECT_EQ(s.started, 0);
    s.busy = false;
    s.clock.advance(CheckScheduler::BusyRetryMs);
    EXPECT_EQ(s.started, 1);
    EXPECT_FALSE(s.scheduler.waiting());
    // The next one counts from the end of this one.
    s.clock.advance(10 * Minute - 1);
    EXPECT_EQ(s.started, 1);
    s.clock.advance(1);
    EXPECT_EQ(s.started, 2);
}

TEST(CheckScheduler, NeverOverlapsAnotherCheck)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(1);
    // A slow check: the event loop turns meanwhile, its wakes fire and the user asks for more.
    s.duringCheck = [&s] {
        s.clock.advance(25 * Minute);
        s.scheduler.checkNow();
        s.scheduler.setIntervalMinutes(1);
    };
    s.clock.advance(1 * Minute);
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.mostAtOnce, 1);
    // The next check is due a full interval after the slow one ended.
    s.duringCheck = nullptr;
    s.clock.advance(1 * Minute - 1);
    EXPECT_EQ(s.started, 1);
    s.clock.advance(1);
    EXPECT_EQ(s.started, 2);
    EXPECT_EQ(s.mostAtOnce, 1);
}

// News that arrives during a check is checked for right after it, once, never beside it.
TEST(CheckScheduler, ArrivalsDuringACheckBringOneMoreRightAfter)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.duringCheck = [&s] {
        s.duringCheck = nullptr;
        s.scheduler.checkWhenFree();
        s.scheduler.checkWhenFree();
    };
    s.scheduler.checkWhenFree();
    EXPECT_EQ(s.started, 1);
    s.clock.advance(0);
    EXPECT_EQ(s.started, 2);
    EXPECT_EQ(s.mostAtOnce, 1);
    s.clock.advance(10 * Minute - 1);
    EXPECT_EQ(s.started, 2);
    s.clock.advance(1);
    EXPECT_EQ(s.started, 3);
}

TEST(CheckScheduler, StopsWhenTurnedOff)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.clock.advance(10 * Minute);
    ASSERT_EQ(s.started, 1);
    s.scheduler.setIntervalMinutes(0);
    EXPECT_FALSE(s.clock.armed());
    s.clock.advance(24 * 60 * Minute);
    EXPECT_EQ(s.started, 1);
}

TEST(CheckScheduler, TurnedOffDuringACheckPlansNoOther)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.duringCheck = [&s] { s.scheduler.setIntervalMinutes(0); };
    s.clock.advance(10 * Minute);
    ASSERT_EQ(s.started, 1);
    s.clock.advance(24 * 60 * Minute);
    EXPECT_EQ(s.started, 1);
    EXPECT_FALSE(s.clock.armed());
}

TEST(CheckScheduler, CheckNowRunsOnceWithTheScheduleOffAndWaitsForTheUser)
{
    Schedule s;
    s.busy = true;
    s.scheduler.checkNow();
    EXPECT_EQ(s.started, 0);
    s.busy = false;
    s.clock.advance(CheckScheduler::BusyRetryMs);
    EXPECT_EQ(s.started, 1);
    s.clock.advance(24 * 60 * Minute);
    EXPECT_EQ(s.started, 1);
}

TEST(CheckScheduler, AFailingCheckStillPlansTheNext)
{
    Schedule s;
    s.scheduler.setIntervalMinutes(10);
    s.duringCheck = [] { throw std::runtime_error("the check failed"); };
    EXPECT_THROW(s.clock.advance(10 * Minute), std::runtime_error);
    s.duringCheck = nullptr;
    EXPECT_FALSE(s.scheduler.running());
    s.clock.advance(10 * Minute);
    EXPECT_EQ(s.started, 2);
}

} // namespace
