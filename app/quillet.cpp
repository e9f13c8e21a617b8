// The window program.
#include "platform/AppPaths.h"
#include "shell/ui/QuilletApplication.h"
#include "shell/ui/QuilletProgram.h"

#ifndef QUILLET_MAKER_URL
#define QUILLET_MAKER_URL ""
#endif

int main(int argc, char** argv)
{
    QuilletApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillet"));
    MainOptions options;
    options.programFolder = AppPaths::programFolder();
    options.makerUrl = QStringLiteral(QUILLET_MAKER_URL);
    return runQuillet(app, options);
}
