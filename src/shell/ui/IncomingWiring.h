#pragma once

class SettingsDialogWindows;
class TformMain;

// Gives the incoming-mail screens (mail check, the three categories, mail on hold) their
// behaviour: connects their commands and views on the main window. Called once, at the end of
// the main window's construction; the sender commands use the settings' pick-list dialog.
void wireIncoming(TformMain& main, SettingsDialogWindows& settingsDialogs);
