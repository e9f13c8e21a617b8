#include "shell/ui/QuilletProgram.h"

#include "platform/SingleInstance.h"
#include "shell/ui/ShellWindows.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

int runQuillet(QApplication& app, const MainOptions& options, const QString& lockDir)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet"));
    SingleInstance single(lockDir);
    if (!single.acquire())
        return 0;

    TformMain main(options);
    QPointer<TformSplash> splash = new TformSplash;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    main.setSplash(splash);

    main.show();
    const int rc = app.exec();
    delete splash; // only when the show step never ran
    return rc;
}
