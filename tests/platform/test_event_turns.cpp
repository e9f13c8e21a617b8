/*
 * Checks when waiting code lets the Qt event loop run. Zero timers and a ticking timer act as
 * probes: their flag or counter changes only if events were dispatched. turn() depends on a living
 * Permit, whereas pause() and waitForProcess() dispatch events here without the test holding one.
 */
#include "platform/EventTurns.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

} // namespace

// Only work that holds a permit lets the loop turn: anything else could re-enter it.
TEST(EventTurns, ATurnRunsWhatIsPendingOnlyUnderAPermit)
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EventTurns::turn();
    EXPECT_FALSE(ran);
    {
        const EventTurns::Permit every(0);
        EventTurns::turn();
        EXPECT_TRUE(ran);
    }
    ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EventTurns::turn();
    EXPECT_FALSE(ran);
    // Fires the timer that turn() left pending, while the local flag it writes to still exists.
    QCoreApplication::processEvents();
}

TEST(EventTurns, APauseKeepsTimersFiring)
{
    int fired = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&fired] { ++fired; });
    ticker.start(5);
    EventTurns::pause(200);
    // About 40 ticks fit into 200 ms; asking for just two keeps the test steady on a loaded
    // machine.
    EXPECT_GT(fired, 1);
}

TEST(EventTurns, WaitingForAProcessKeepsTheLoopTurning)
{
    const struct
    {
        const char* name;
        QString program;
        QStringList arguments;
        int timeoutMs;
        bool ended;
        bool waits; // a program that cannot start may be known at once, with no wait at all
    } cases[] = {
        {"ends in time", QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2")}, 30000, true, true},
        {"still running", QStringLiteral("sleep"), {QStringLiteral("30")}, 200, false, true},
        {"cannot start", QStringLiteral("/nonexistent/quillet-no-program"), {}, 30000, false, false},
    };
    for (const auto& c : cases) {
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        QProcess process;
        process.start(c.program, c.arguments);
        EXPECT_EQ(EventTurns::waitForProcess(process, c.timeoutMs), c.ended) << c.name;
        if (c.waits) {
            EXPECT_TRUE(turned) << c.name;
        }
        // The 30 second sleep is still running here, and a QProcess should not be destroyed before
        // its program has ended.
        process.kill();
        process.waitForFinished();
    }
}
