#pragma once
#include <QString>

// "Start at login": an XDG autostart entry that starts the window program in the tray.
namespace Autostart {

// The option that starts the program in the tray instead of opening its window.
inline const QString TrayOption = QStringLiteral("--tray");

// $XDG_CONFIG_HOME/autostart/org.example.quillet.desktop; ~/.config when XDG_CONFIG_HOME is
// unset or not an absolute path.
QString entryPath();
// The entry's text, starting program (an absolute path) with TrayOption.
QString entryText(const QString& program);
// program as one argument of an Exec line, quoted where the desktop entry rules ask for it;
// empty when it holds a character no Exec line can carry (a control character).
QString execArgument(const QString& program);

bool isEnabled(const QString& path = entryPath());
// Writes (or replaces) the entry; false with the reason when it cannot.
bool enable(const QString& program, QString* error, const QString& path = entryPath());
// Removes the entry when it is there; false with the reason when it cannot.
bool disable(QString* error, const QString& path = entryPath());

} // namespace Autostart
