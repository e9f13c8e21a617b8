#include "settings/MailSourcesController.h"
#include "screens/ScreenModes.h"

MailSourcesController::MailSourcesController(RunState& state, UserDialogs& dialogs,
                                             SettingsDialogs& settingsDialogs, Screen& screen)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs), m_screen(screen)
{
}

void MailSourcesController::enter() { m_screen.enterMode(Mode::MailServers); }

void MailSourcesController::complete() { m_screen.enterMode(Mode::Main); }

void MailSourcesController::cancel() { m_screen.enterMode(Mode::Main); }
