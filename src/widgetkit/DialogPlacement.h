#pragma once

class QWidget;

// The one placement rule for every dialog: the first time a dialog is shown in a run it is
// centred over the main window; every later time its top-left corner goes to the main
// window's top-left corner. Call it just before each showing.
void placeDialog(QWidget* dialog, const QWidget* mainWindow);
