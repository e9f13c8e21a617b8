/*
 * Passes the screens' requests on to the main window, turning command names into their actions on
 * the way.
 */
#include "shell/ui/MainScreen.h"
#include "shell/ui/TformMain.h"

#include <QAction>

void MainScreen::enterMode(const QString& mode)
{
    m_main.setMode(mode);
}

void MainScreen::setActionCaption(const QString& actionName, const QString& caption)
{
    // The name must be one that the window knows, since the action is used directly.
    m_main.command(actionName)->setText(caption);
}

void MainScreen::setCommandsEnabled(const QStringList& actionNames, bool enabled)
{
    QList<QAction*> commands;
    for (const QString& name : actionNames) {
        commands.append(m_main.command(name));
    }
    enabled ? m_main.EnableLinks(commands) : m_main.DisableLinks(commands);
}

void MainScreen::holdCommands(bool held)
{
    m_main.setCommandsHeld(held);
}
