#pragma once
#include "records/RunState.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"
#include "settings/SettingsDialogs.h"

// The "Mailing agents" screen: the mail sources and the outgoing agent, edited in memory until
// Complete writes them or Cancel reads them back.
class MailSourcesController
{
public:
    MailSourcesController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, Screen& screen);

    void enter();
    void complete();
    void cancel();

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
    Screen& m_screen;
};
