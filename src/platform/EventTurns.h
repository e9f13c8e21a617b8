#pragma once

class QProcess;

// Long local work runs on the one user-interface thread; these keep the event loop turning
// meanwhile, so windows repaint and the progress window's Cancel works. The caller holds the
// main window's commands back first, so nothing re-enters the work.
namespace EventTurns {

// How often a long walk lets the event loop turn, at most.
inline constexpr int DefaultTurnIntervalMs = 20;

// Lets pending events run when the last turn is at least the turn interval ago. Cheap enough
// to call between every two messages. Does nothing without an application object.
void turn();
// Tests set 0 so that every call of turn() lets the loop turn.
void setTurnInterval(int ms);
// Waits ms milliseconds with the event loop turning.
void pause(int ms);
// Waits until the started process has ended, with the event loop turning; false when it has
// not ended after timeoutMs (the process is left running) or could not start.
bool waitForProcess(QProcess& process, int timeoutMs);

} // namespace EventTurns
