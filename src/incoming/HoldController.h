#pragma once
#include "incoming/MessageViewer.h"

// The Mail on hold screen: entering it, its viewer, and deleting from the store.
class HoldController
{
public:
    HoldController(RunState& state, UserDialogs& dialogs, Screen& screen, IncomingViews& views);

    MessageViewer& viewer() { return m_viewer; }
    void enter();
    void deleteSelection();

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    Screen& m_screen;
    MessageViewer m_viewer;
};
