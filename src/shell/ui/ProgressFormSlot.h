#pragma once

class QWidget;
class TProgressForm;

// Creates the single POP3 progress window of the run, or nullptr while the mail-access layer
// has none.
TProgressForm* createProgressForm(QWidget* mainWindow);
