#pragma once
#include "shell/ui/TformMain.h"

class QApplication;

// The program from start to end: the single-copy test, the windows, the splash, the main
// window and its message loop. A second copy ends here at once, showing and writing nothing.
// lockDir empty: the user's runtime folder.
int runQuillet(QApplication& app, const MainOptions& options, const QString& lockDir = QString());
