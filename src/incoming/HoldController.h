#pragma once
#include "incoming/MessageViewer.h"

// The Mail on hold screen: entering it, its viewer, and deleting from the store.
class HoldController
{
public:
    HoldController(RunState& state, UserDialogs& dialogs, IncomingScreen& screen);

    MessageViewer& viewer() { return m_viewer; }
    void enter();
    void deleteSelection();

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    IncomingScreen& m_screen;
    MessageViewer m_viewer;
};

// Back to the main screen, from Incoming mail and from the Mail on hold alike.
void ShowMainScreen(RunState& state, IncomingScreen& screen);
