#pragma once

class CertificateDialogs;
class IncomingViews;
class SettingsDialogWindows;
class TformMain;

// The parts of the incoming-mail screens that the check in the background uses too.
struct IncomingWired
{
    IncomingViews& views;
    CertificateDialogs& certificates;
};

// Gives the incoming-mail screens (mail check, the three categories, mail on hold) their
// behaviour: connects their commands and views on the main window. Called once, at the end of
// the main window's construction; the sender commands use the settings' pick-list dialog.
IncomingWired wireIncoming(TformMain& main, SettingsDialogWindows& settingsDialogs);
