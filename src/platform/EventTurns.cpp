/*
 * Lets Qt handle events in the middle of long work. turn() does so only under a Permit and no more
 * often than its interval, while pause() and waitForProcess() run local loops and need no Permit.
 * All three note their turns in one timer, so a turn() straight after a pause has nothing to do
 * until the interval has passed again.
 */
#include "platform/EventTurns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

QElapsedTimer& sinceLastTurn()
{
    static QElapsedTimer timer;
    return timer;
}

thread_local EventTurns::Permit* innermost = nullptr;

void noteTurn()
{
    sinceLastTurn().start();
}

// One turn of a local loop, left after at most ms, or earlier by a signal connected to quit.
void runLoop(QEventLoop& loop, int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    noteTurn();
    loop.exec();
    noteTurn();
}

} // namespace

namespace EventTurns {

Permit::Permit(int intervalMs) : m_intervalMs(intervalMs), m_outer(innermost)
{
    // Permits form a stack through m_outer, and the innermost one sets the interval. They must end
    // in reverse order on the thread that made them, as local variables do.
    innermost = this;
}

Permit::~Permit()
{
    innermost = m_outer;
}

void turn()
{
    if (!QCoreApplication::instance() || !innermost)
        return;
    QElapsedTimer& since = sinceLastTurn();
    // The timer is invalid until the first turn, so the first call goes through at once.
    if (since.isValid() && since.elapsed() < innermost->m_intervalMs)
        return;
    QCoreApplication::processEvents();
    noteTurn();
}

void pause(int ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(ms);
        return;
    }
    QElapsedTimer waited;
    waited.start();
    // A loop that was told to quit early (the application ending) is simply entered again.
    for (qint64 left = ms; left > 0; left = ms - waited.elapsed()) {
        QEventLoop loop;
        runLoop(loop, int(left));
    }
}

bool waitForProcess(QProcess& process, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::stateChanged, &loop, &QEventLoop::quit);
        // Waits in steps of at most 100 ms and checks the state again after each, so an early quit
        // does no harm. A limit of 250 ms gives steps of about 100, 100 and 50.
        runLoop(loop, int(qMin<qint64>(left, 100)));
    }
    return process.error() != QProcess::FailedToStart;
}

} // namespace EventTurns
