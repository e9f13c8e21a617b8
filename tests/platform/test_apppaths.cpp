// The one rule that places the program folder of both programs, and where the help is found.
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The expected folders are built with this because AppPaths hands folders back with one trailing
// slash, and the comparisons below are exact.
QString slash(const QString& folder)
{
    return folder + QLatin1Char('/');
}

TEST(AppPaths, SystemFolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("opt-like/bin");
    // The rule looks at whole path components: "/usrlocal/quillet" starts with the letters of
    // "/usr" yet is not a system folder. A last component of "bin" is enough under any prefix, so
    // "opt-like/bin" counts while its parent "opt-like" does not.
    const struct
    {
        QString folder;
        bool system;
    } cases[] = {
        {"/", true},
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/usr/lib/quillet", true},
        {"/opt/quillet", true},
        {"/bin", true},
        {QDir::homePath() + "/.local/bin", true}, // a shared program folder, though writable
        {dir.filePath("opt-like/bin"), true},     // any install prefix's bin
        {dir.filePath("opt-like"), false},
        {dir.path(), false},
        {"/home/someone/quillet", false},
        {"/usrlocal/quillet", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPaths::isSystemFolder(c.folder), c.system) << c.folder.toStdString();
}

// The rule as these cases pin it down: a system folder gives dataHome plus "/quillet/"; any other
// folder is used itself if it can be written or already holds stores, and otherwise the per-user
// folder is used too.
TEST(AppPaths, ProgramFolderIsBesideTheExecutableOnlyWhenThatIsTheUsersOwnFolder)
{
    QTemporaryDir dir;
    const QString dataHome = dir.filePath("data");
    const QString perUser = slash(dataHome + "/quillet");
    QDir root(dir.path());
    root.mkpath("portable");
    root.mkpath("readonly-with-stores");
    root.mkpath("readonly-empty");
    root.mkpath("prefix/bin");
    // An empty generalset.vdb is enough to mark the folder as holding stores. It has to be created
    // before the folder's mode becomes 0555, since no entry can be added after that. The modes go
    // back to 0755 at the end so that QTemporaryDir can delete what is inside.
    QFile stores(dir.filePath("readonly-with-stores/generalset.vdb"));
    ASSERT_TRUE(stores.open(QIODevice::WriteOnly));
    stores.close();
    ::chmod(QFile::encodeName(dir.filePath("readonly-with-stores")).constData(), 0555);
    ::chmod(QFile::encodeName(dir.filePath("readonly-empty")).constData(), 0555);
    const bool root_user = ::geteuid() == 0; // root may write anywhere

    EXPECT_EQ(AppPaths::programFolderFor(dir.filePath("portable"), dataHome), slash(dir.filePath("portable")));
    EXPECT_EQ(AppPaths::programFolderFor(dir.filePath("readonly-with-stores"), dataHome),
              slash(dir.filePath("readonly-with-stores")));
    // Mode bits do not stop root from writing, so for root this folder is as good as writable and
    // the expectation would not hold.
    if (!root_user) {
        EXPECT_EQ(AppPaths::programFolderFor(dir.filePath("readonly-empty"), dataHome), perUser);
    }
    // Installed programs, even where the user (or root) may write: the per-user folder.
    EXPECT_EQ(AppPaths::programFolderFor(dir.filePath("prefix/bin"), dataHome), perUser);
    EXPECT_EQ(AppPaths::programFolderFor("/usr/bin", dataHome), perUser);
    ::chmod(QFile::encodeName(dir.filePath("readonly-with-stores")).constData(), 0755);
    ::chmod(QFile::encodeName(dir.filePath("readonly-empty")).constData(), 0755);
}

TEST(AppPaths, PerUserFolderFollowsXdgDataHome)
{
    QTemporaryDir dir;
    // A null array means the variable was not set, an empty one that it was set to nothing; the
    // last line of the test needs the difference to put back the exact state for later tests.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
    // The test program lives in the build folder; the rule is asked for an installed one.
    EXPECT_EQ(
        AppPaths::programFolderFor("/usr/bin", QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
        slash(dir.filePath("xdg/quillet")));
    saved.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
}

TEST(AppPaths, HelpIsFoundWhereItIsInstalled)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath("prefix/bin");
    root.mkpath("prefix/share/quillet");
    root.mkpath("build/app");
    // From prefix/bin the help is looked for in the sibling share/quillet, which was created
    // above.
    EXPECT_EQ(AppPaths::helpFolderFor(dir.filePath("prefix/bin")), slash(dir.filePath("prefix/share/quillet")));
    // There is no build/share/quillet, so the answer falls back to the program's own folder, as in
    // a build tree.
    EXPECT_EQ(AppPaths::helpFolderFor(dir.filePath("build/app")), slash(dir.filePath("build/app")));
}

} // namespace
