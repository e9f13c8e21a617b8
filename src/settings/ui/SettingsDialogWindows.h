#pragma once
#include "screens/UserDialogs.h"
#include "settings/SettingsDialogs.h"

class QWidget;

// SettingsDialogs over the real dialogs. Every dialog exists once for the run, made here with
// the main window as parent, and is placed by placeDialog before each showing.
class SettingsDialogWindows : public SettingsDialogs
{
public:
    SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs);

private:
    QWidget* m_main;
    UserDialogs& m_dialogs;
};
