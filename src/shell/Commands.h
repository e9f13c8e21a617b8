#pragma once
#include <QList>
#include <QString>

#include "screens/Pictures.h"

// One command of the main window: its action's objectName, caption, hint and picture.
struct CommandSpec
{
    QString name;
    QString caption;
    QString hint;
    int picture = -1;
};

// Every command of the main window, made once as a QAction by the main window.
const QList<CommandSpec>& commandTable();
