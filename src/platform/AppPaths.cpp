/*
 * Chooses the folders for the stores and the help pages from where the executable lies.
 * programFolder() and helpFolder() pass the running application's own paths to the matching "For"
 * functions, which hold the rules and take their folders as arguments. The application object must
 * exist before the first two are called, and only programFolder() creates a folder.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#ifndef QUILLET_DATA_FROM_BIN
#define QUILLET_DATA_FROM_BIN "../share/quillet"
#endif

namespace AppPaths {

namespace {

QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool holdsStores(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*.vdb")}, QDir::Files).isEmpty();
}

// access() also sees a read-only mount, which the permission bits do not show.
bool writableByUser(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

} // namespace

bool isSystemFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // Resolving links makes a link into /usr count as /usr. A missing folder has no canonical
    // path, so its cleaned absolute path is judged instead.
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    if (path == QLatin1String("/"))
        return true;
    const QString name = QFileInfo(path).fileName();
    if (name == QLatin1String("bin") || name == QLatin1String("sbin"))
        return true;
    static const char* const systemRoots[] = {"/usr", "/bin", "/sbin", "/lib",  "/lib32", "/lib64", "/libx32", "/opt",
                                              "/etc", "/var", "/snap", "/boot", "/run",   "/proc",  "/sys",    "/dev"};
    for (const char* root : systemRoots) {
        const QLatin1String r(root);
        // The added separator keeps the match to whole folder names: /opt/tool matches /opt,
        // /optional does not.
        if (path == r || path.startsWith(r + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString programFolderFor(const QString& executableFolder, const QString& dataHome)
{
    // The system check comes first, so a user who may write to /usr/bin still gets the data
    // folder. Existing stores are enough even where the folder is read-only.
    if (!isSystemFolder(executableFolder) && (holdsStores(executableFolder) || writableByUser(executableFolder)))
        return withSeparator(executableFolder);
    return withSeparator(QDir(dataHome).filePath(QStringLiteral("quillet")));
}

QString programFolder()
{
    const QString folder = programFolderFor(QCoreApplication::applicationDirPath(),
                                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QDir().mkpath(folder);
    return folder;
}

QString helpFolderFor(const QString& executableFolder)
{
    // With the default relative path, /usr/bin gives /usr/share/quillet.
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(QUILLET_DATA_FROM_BIN)));
    return withSeparator(QFileInfo(installed).isDir() ? installed : executableFolder);
}

QString helpFolder()
{
    return helpFolderFor(QCoreApplication::applicationDirPath());
}

} // namespace AppPaths
