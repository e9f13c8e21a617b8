#pragma once
#include "platform/EventTurns.h"
#include <QString>
#include <QStringList>

// What every screen's commands change on the main window besides dialogs and their own views.
// Implemented once over the main window (shell/ui/MainScreen.h); tests use the recording fake
// tests/support/RecordingScreen.h. How to add a screen: see shell/ModeTable.h.
class Screen
{
public:
    virtual ~Screen() = default;
    // Sets CurrentMode and shows what the mode's row of the mode table names (ScreenModes.h).
    virtual void enterMode(const QString& mode) = 0;
    virtual void setActionCaption(const QString& actionName, const QString& caption) = 0;
    // EnableLinks / DisableLinks of the link panels: a disabled command shows no picture.
    virtual void setCommandsEnabled(const QStringList& actionNames, bool enabled) = 0;
    // Keeps the main window's commands from running while a mail operation waits.
    virtual void holdCommands(bool held) = 0;
};

// Holds the main window's commands for as long as it lives; meanwhile long work may let the
// event loop turn, as nothing can re-enter it.
class CommandHold
{
public:
    explicit CommandHold(Screen& screen) : m_screen(screen) { m_screen.holdCommands(true); }
    ~CommandHold() { m_screen.holdCommands(false); }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

private:
    Screen& m_screen;
    EventTurns::Permit m_turns;
};
