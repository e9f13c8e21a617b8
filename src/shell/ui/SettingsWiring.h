#pragma once

class SettingsDialogWindows;
class TformMain;

// Connects the settings screens' commands to their controllers (see screens/ScreenModes.h for
// the steps of adding a screen).
// Returns the settings dialogs, which live as long as the main window.
SettingsDialogWindows& wireSettings(TformMain& main);
