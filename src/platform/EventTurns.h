#pragma once

class QProcess;

// Long local work runs on the one user-interface thread; these keep the event loop turning
// meanwhile, so windows repaint and the progress window's Cancel works.
namespace EventTurns {

// How often a long walk lets the event loop turn, at most.
inline constexpr int DefaultTurnIntervalMs = 20;

// The right to let the event loop turn in the middle of long work, for as long as it lives on
// this thread. Whoever holds the main window's commands makes one (CommandHold does), so
// nothing that runs meanwhile can re-enter the work; without one, work runs straight through.
class Permit
{
public:
    explicit Permit(int intervalMs = DefaultTurnIntervalMs);
    ~Permit();
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;

private:
    friend void turn();
    int m_intervalMs;
    Permit* m_outer;
};

// Lets pending events run when a Permit lives and the last turn is at least its interval ago.
// Cheap enough to call between every two messages. Does nothing without an application object.
void turn();
// Waits ms milliseconds with the event loop turning.
void pause(int ms);
// Waits until the started process has ended, with the event loop turning; false when it has
// not ended after timeoutMs (the process is left running) or could not start.
bool waitForProcess(QProcess& process, int timeoutMs);

} // namespace EventTurns
