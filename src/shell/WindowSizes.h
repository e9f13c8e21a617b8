#pragma once
#include "records/SettingKeys.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The designed and smallest outer size of the main window: what a size never stored reads as.
inline constexpr QSize MainWindowMinimum{SettingKeys::IniWidth.defaultNumber(), SettingKeys::IniHeight.defaultNumber()};

// One fixed size of the View menu: the size, and the screen width below which the screen's own
// size (less 20) is used instead.
struct WindowSizeItem
{
    QString caption;
    int width;
    int height;
    int minScreenWidth;
};
const QList<WindowSizeItem>& windowSizeItems();

// Where a size item puts the window on a screen of the given size: the minimum applies to the
// size first, and the window is centred with the size it really takes.
QRect placeWindowSize(const WindowSizeItem& item, QSize screen, QSize minimum = MainWindowMinimum);

// The close step: IniWidth and IniHeight in place (appended when missing).
void storeWindowSize(QStringList& settings, QSize size);
// The opening step: the stored outer size, read into size width first, then height; a missing
// one is as designed. A value that is not a whole number throws QuilletError, leaving it and
// what comes after it as they were.
void readStoredWindowSize(const QStringList& settings, QSize& size);
