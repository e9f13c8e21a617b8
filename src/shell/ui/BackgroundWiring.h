#pragma once
#include "shell/ui/IncomingWiring.h"

class CheckScheduler;
class DesktopNotifications;
class PushWatch;
class TformMain;
class TrayIcon;

// What the background wiring made, for tests to reach.
struct BackgroundWired
{
    CheckScheduler& scheduler;
    DesktopNotifications& notifications;
    PushWatch& push;
    TrayIcon* tray; // null where the desktop has no tray
};

// Gives Quillet its life outside the window: the check on a schedule ("Background checks"),
// the tray icon and its menu, the notification of new mail and the start at login. Called once,
// at the end of the main window's construction.
BackgroundWired wireBackground(TformMain& main, const IncomingWired& incoming);
