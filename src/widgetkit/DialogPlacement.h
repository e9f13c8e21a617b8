#pragma once

class QWidget;

// The one placement rule for every dialog: the first time a dialog is shown in a run it is
// centred over the main window; every later time its top-left corner goes to the main
// window's top-left corner. Call it just before each showing.
void placeDialog(QWidget* dialog, const QWidget* mainWindow);

// The rule of the windows the user may leave where they like (the message box, the about
// window): centred over the main window the first time, then where it was left, drawn back
// wholly onto its screen when it has grown since.
void placeWhereLeft(QWidget* dialog, const QWidget* mainWindow);
