#pragma once
#include <QString>

// Where the program keeps its stores and finds its help pages. Both programs (the window and the
// headless check) use the same rule, so they share one program folder.
namespace AppPaths {

// The program folder of this executable (see programFolderFor); made when missing; always ends
// with a separator.
QString programFolder();

// The executable's folder when it is not a system folder and either holds the stores (*.vdb) or
// is writable by the user; otherwise `quillet` in the user's data folder dataHome
// (XDG_DATA_HOME, else ~/.local/share). Always ends with a separator.
QString programFolderFor(const QString& executableFolder, const QString& dataHome);

// A folder that holds installed programs or belongs to the system (/usr, /opt, /etc, ... and any
// folder named bin or sbin, such as ~/.local/bin): never a place for a user's stores.
bool isSystemFolder(const QString& folder);

// The folder of the help pages and the user manual: where they are installed (share/quillet
// beside the executable's bin folder) or, when run from the build folder, the executable's
// folder. Always ends with a separator.
QString helpFolder();
QString helpFolderFor(const QString& executableFolder);

} // namespace AppPaths
