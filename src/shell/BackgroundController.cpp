/*
 * Shows the mail check interval and the start at login setting in a dialog and carries out the
 * answer. The interval is saved and applied first, then the start-up entry is changed if that
 * choice differs; a dismissed dialog changes nothing.
 */
#include "shell/BackgroundController.h"

#include "records/Settings.h"
#include "records/Store.h"
#include "shell/Autostart.h"

int CheckEveryMinutes(const QStringList& settings)
{
    bool ok = false;
    const int minutes = GetSetting(settings, SettingKeys::CheckEveryMinutes).trimmed().toInt(&ok);
    // Text that is not a number, zero and negative values all give 0, and larger numbers are cut
    // to MaxMinutes.
    return ok && minutes > 0 ? qMin(minutes, BackgroundController::MaxMinutes) : 0;
}

BackgroundController::BackgroundController(RunState& state, UserDialogs& dialogs, BackgroundDialog& dialog,
                                           QString program, std::function<void(int)> applyMinutes,
                                           QString autostartPath)
    : m_state(state), m_dialogs(dialogs), m_dialog(dialog), m_program(std::move(program)),
      m_applyMinutes(std::move(applyMinutes)),
      m_autostartPath(autostartPath.isEmpty() ? Autostart::entryPath() : std::move(autostartPath))
{
}

void BackgroundController::run()
{
    const BackgroundChoice current{CheckEveryMinutes(m_state.SettingsList), Autostart::isEnabled(m_autostartPath)};
    const std::optional<BackgroundChoice> choice = m_dialog.ask(current);
    if (!choice)
        return;
    // An answer of -5 becomes 0, which is stored as an empty text.
    const int minutes = qBound(0, choice->minutes, MaxMinutes);

    // Reloaded first, as every command that changes a store does.
    LoadStore(m_state.SettingsPath, m_state.SettingsList);
    SetSetting(m_state.SettingsList, SettingKeys::CheckEveryMinutes,
               minutes > 0 ? QString::number(minutes) : QString());
    SaveStore(m_state.SettingsPath, m_state.SettingsList);
    if (m_applyMinutes)
        m_applyMinutes(minutes);

    if (choice->startAtLogin == current.startAtLogin)
        return;
    QString error;
    // The interval is already in effect, so a failure here is reported without taking it back.
    const bool done = choice->startAtLogin ? Autostart::enable(m_program, &error, m_autostartPath)
                                           : Autostart::disable(&error, m_autostartPath);
    if (!done)
        m_dialogs.refuse(error);
}
