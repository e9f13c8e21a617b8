#pragma once

#include <functional>

class QAction;
class QMenuBar;
class QString;
class QWidget;

// Alt alone takes the keyboard to the menu bar, and F10 opens its first shown menu.
void makeMenuBarKeyboardReachable(QWidget* window, QMenuBar* bar);

// One window-wide shortcut per key of the key table: it runs the command that the key has on
// the page on show, through that command's action, so a held or disabled command does nothing.
void createScreenKeys(QWidget* window, std::function<int()> currentPage,
                      std::function<QAction*(const QString&)> action);
