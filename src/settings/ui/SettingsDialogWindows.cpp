#include "settings/ui/SettingsDialogWindows.h"

#include "screens/ui/DialogPlacement.h"

#include <QWidget>

SettingsDialogWindows::SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs)
    : m_main(mainWindow), m_dialogs(dialogs)
{
}
