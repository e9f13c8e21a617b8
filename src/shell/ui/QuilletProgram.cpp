/*
 * Runs the program under a single-copy lock held for the whole function. It builds the main
 * window, routes escaped errors to it, and then enters the event loop, either hidden in the tray
 * or behind a splash.
 */
#include "shell/ui/QuilletProgram.h"

#include "platform/SingleInstance.h"
#include "shell/ui/QuilletApplication.h"
#include "shell/ui/ShellWindows.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

int runQuillet(QApplication& app, const MainOptions& options, const QString& lockDir)
{
    SingleInstance single(lockDir);
    if (!single.acquire())
        return 0;

    TformMain main(options);
    // The reporter refers to main, a local that dies before app does, so both ways out clear it
    // once the loop ends.
    if (auto* quillet = dynamic_cast<QuilletApplication*>(&app))
        quillet->setErrorReporter([&main](const QString& reason) { main.reportError(reason); });
    if (options.startInTray && main.tray()) {
        main.startHidden();
        const int rc = app.exec();
        if (auto* quillet = dynamic_cast<QuilletApplication*>(&app))
            quillet->setErrorReporter(nullptr);
        return rc;
    }
    // The pointer turns null when the splash is deleted elsewhere, which makes the delete after
    // the loop harmless.
    QPointer<TformSplash> splash = new TformSplash;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    splash->show();
    main.setSplash(splash);

    // The splash stays up for its pause with the event loop running, then the main window opens.
    QTimer::singleShot(std::max(0, options.splashPauseMs), &main, [&main] { main.show(); });
    const int rc = app.exec();
    delete splash; // only when the show step never ran
    if (auto* quillet = dynamic_cast<QuilletApplication*>(&app))
        quillet->setErrorReporter(nullptr);
    return rc;
}
