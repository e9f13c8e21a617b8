// `cmake --install` into a temporary prefix: every file a desktop program needs, valid by
// Debian's own tools, and installed programs that answer --help/--version, share their program
// folder and find their help.
#include "support/DovecotServer.h"
#include "support/ScopedConfigHome.h"
#include "platform/AppPaths.h"
#include "platform/PasswordVault.h"
#include "records/RPOP3Host.h"
#include "records/RunState.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "shell/ui/ShellWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// Result of one finished child process; its two output streams are kept apart so that a test can
// demand that either one is empty.
struct ProgramRun
{
    // Stays -1 for a program that crashed, a value no normal exit gives, so a comparison with 0 or
    // 1 fails.
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the program to its end and blocks the test meanwhile. The environment defaults to that of
// the test process; tests of the installed programs pass userEnvironment() instead.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits at most 120000 ms, two minutes. The result is also false when the program could not be
    // started, for example because a validator is not installed; errorString() then tells the
    // reason.
    const bool finished = process.waitForFinished(120000);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a ProgramRun.
    EXPECT_TRUE(finished) << program.toStdString() << ": " << process.errorString().toStdString();
    if (!finished)
        process.kill();
    // QProcess gives a meaningful exit code just for a normal exit, so a crash is turned into -1
    // here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// One install per test program, shared by its tests.
QString installedPrefix()
{
    // Static, so the folder outlives the single test and is removed when the test program ends.
    static QTemporaryDir prefix;
    static bool installed = false;
    // The flag is set after a successful run only, so a failed install is tried again by the next
    // caller, and each try reports its own failure.
    if (!installed) {
        const ProgramRun run =
            runProgram(QStringLiteral(QUILLET_CMAKE), {"--install", QUILLET_BUILD_DIR, "--prefix", prefix.path()});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        installed = run.exitCode == 0;
    }
    // The path is returned after a failed install too; the callers then fail on the files they
    // miss.
    return prefix.path();
}

// Absolute path of an installed file, "bin/quillet" becoming <prefix>/bin/quillet. The first call
// in the process performs the install, so a test needs no set-up of its own.
QString installed(const QString& relative)
{
    return QDir(installedPrefix()).filePath(relative);
}

// A user's environment with a fresh HOME, no display and no XDG_DATA_HOME of the test machine.
QProcessEnvironment userEnvironment(const QString& home)
{
    // Starts from the full environment because the child still needs PATH and the like; just the
    // variables that tie it to this machine's desktop are changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    // With the XDG variables gone, the base folders fall back to $HOME/.local/share and
    // $HOME/.config, inside the temporary home. QT_QPA_PLATFORM goes as well, since a platform
    // such as offscreen set for the test run would hide that a program needs a display.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

TEST(Install, EveryFileOfADesktopProgramInItsPlace)
{
    // EXPECT in the loop lets one run list every missing file instead of stopping at the first.
    for (const char* file : {
             "bin/quillet",
             "bin/quillet-check",
             "share/quillet/quillet-help.htm",
             "share/quillet/usermanual.htm",
             "share/applications/org.example.quillet.desktop",
             "share/metainfo/org.example.quillet.metainfo.xml",
             "share/icons/hicolor/scalable/apps/org.example.quillet.svg",
             "share/icons/hicolor/16x16/apps/org.example.quillet.png",
             "share/icons/hicolor/48x48/apps/org.example.quillet.png",
             "share/icons/hicolor/256x256/apps/org.example.quillet.png",
             "share/man/man1/quillet.1.gz",
             "share/man/man1/quillet-check.1.gz",
             "share/doc/quillet/examples/quillet-check.service",
             "share/doc/quillet/examples/quillet-check.timer",
         })
        EXPECT_TRUE(QFile::exists(installed(QLatin1String(file)))) << file;
    // Existence alone would not show that the install kept the permission to run it.
    EXPECT_TRUE(QFileInfo(installed("bin/quillet")).isExecutable());
}

TEST(Install, DesktopEntryAndMetainfoPassDebiansValidators)
{
    // The validator can print warnings and still exit with 0, so the exit code and the output are
    // checked separately.
    const ProgramRun desktop =
        runProgram("desktop-file-validate", {installed("share/applications/org.example.quillet.desktop")});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    EXPECT_EQ(desktop.out + desktop.err, "") << "warnings count too";

    // --no-net keeps the result independent of a connection, and --pedantic makes the tool print
    // its lowest level of remarks as well.
    const ProgramRun metainfo =
        runProgram("appstreamcli", {"validate", "--no-net", "--pedantic",
                                    installed("share/metainfo/org.example.quillet.metainfo.xml")});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();
    EXPECT_TRUE(metainfo.out.contains("Validation was successful")) << metainfo.out.toStdString();
    // I: marks informational remarks and P: pedantic ones. Neither has to change the exit code, so
    // they are looked for in the text.
    EXPECT_FALSE(metainfo.out.contains("I:") || metainfo.out.contains("P:")) << metainfo.out.toStdString();
}

// The example timer and service for quillet-check, as a user copies them: systemd's own check
// passes once the service names the installed program (it is found on the system's search
// path when installed in /usr or /usr/local).
TEST(Install, SystemdExamplesPassSystemdsVerify)
{
    QTemporaryDir units;
    QFile service(installed("share/doc/quillet/examples/quillet-check.service"));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    QByteArray text = service.readAll();
    // The replacement below does nothing when its pattern is absent, so the expected line is
    // asserted first; otherwise the unit would be verified without the installed path.
    ASSERT_TRUE(text.contains("\nExecStart=quillet-check --timeout "));
    // The pattern ends at the space after the program name, so the arguments survive:
    // "ExecStart=quillet-check --timeout ..." becomes "ExecStart=<prefix>/bin/quillet-check
    // --timeout ...".
    text.replace("\nExecStart=quillet-check ", "\nExecStart=" + installed("bin/quillet-check").toUtf8() + ' ');
    QFile copy(QDir(units.path()).filePath("quillet-check.service"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    // Closing flushes the text to disk; systemd-analyze reads the file from another process.
    copy.close();
    // The timer is copied unchanged into the same folder and keeps its base name, by which systemd
    // pairs a timer with its service unless told otherwise.
    ASSERT_TRUE(QFile::copy(installed("share/doc/quillet/examples/quillet-check.timer"),
                            QDir(units.path()).filePath("quillet-check.timer")));
    // --man=no skips the lookup of the manual pages that a unit names, as the temporary prefix is
    // not on the system's manual path.
    const ProgramRun verify = runProgram(
        "systemd-analyze", {"verify", "--man=no", copy.fileName(), QDir(units.path()).filePath("quillet-check.timer")});
    EXPECT_EQ(verify.exitCode, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_EQ(verify.out + verify.err, "") << "warnings count too";
}

// Reads the compressed pages as they were installed, so the version filled into them is checked
// too.
TEST(Install, ManualPagesNameTheirProgramAndVersion)
{
    for (const char* page : {"quillet", "quillet-check"}) {
        const ProgramRun man =
            runProgram("gzip", {"-dc", installed(QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(page)))});
        ASSERT_EQ(man.exitCode, 0) << page;
        // The title line carries the name in capitals and the section, for example ".TH
        // QUILLET-CHECK 1 ".
        EXPECT_TRUE(man.out.startsWith(".TH " + QByteArray(page).toUpper() + " 1 ")) << man.out.left(80).toStdString();
        EXPECT_TRUE(man.out.contains("Quillet " QUILLET_VERSION)) << page;
        EXPECT_TRUE(man.out.contains(".SH OPTIONS")) << page;
    }
}

// Without a display, and before any store is touched.
TEST(Install, HelpAndVersionAnsweredBeforeAnyWindowOrStore)
{
    QTemporaryDir home;
    const QProcessEnvironment env = userEnvironment(home.path());
    for (const char* program : {"bin/quillet", "bin/quillet-check"}) {
        SCOPED_TRACE(program);
        const QString name = QFileInfo(QLatin1String(program)).fileName();
        // The environment has neither DISPLAY nor WAYLAND_DISPLAY, so a program that opened its
        // window system before reading its options would fail here.
        const ProgramRun help = runProgram(installed(QLatin1String(program)), {"--help"}, env);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith("Usage: ")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(name.toUtf8() + " [options]")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();

        const ProgramRun version = runProgram(installed(QLatin1String(program)), {"--version"}, env);
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        // Compared as a whole: the program name, a space, the version and one line end, with
        // nothing before or after.
        EXPECT_EQ(version.out, name.toUtf8() + " " QUILLET_VERSION "\n");
    }
    const ProgramRun unknown = runProgram(installed("bin/quillet-check"), {"--bogus"}, env);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("Unknown option 'bogus'")) << unknown.err.toStdString();
    // Hidden entries are included because stores and settings would appear as .local and .config.
    // The check comes last, so it covers all the runs above.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

// The installed check finds the stores the window keeps in ~/.local/share/quillet and reads the
// mail of a real server.
TEST(Install, InstalledCheckReadsTheStoresOfTheUsersFolder)
{
    DovecotServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    server.addMessage("From: Anna <anna@example.org>\r\nTo: alice@example.org\r\nSubject: Lunch on Friday\r\n"
                      "Message-ID: <lunch.1@example.org>\r\nDate: Mon, 14 Dec 2026 09:00:00 +0000\r\n\r\n"
                      "Shall we meet at noon?\r\n");
    server.addMessage("From: Offers <deals@shop.example>\r\nTo: alice@example.org\r\nSubject: 90% off today\r\n"
                      "Message-ID: <deal.2@shop.example>\r\nDate: Mon, 14 Dec 2026 09:05:00 +0000\r\n\r\n"
                      "Buy now.\r\n");

    QTemporaryDir home;
    const QString folder = home.filePath(".local/share/quillet");
    ASSERT_TRUE(QDir().mkpath(folder));
    RunState state;
    // Derives the store paths used below from the folder, so the files land where the child looks
    // when its HOME is this temporary folder.
    state.setFolder(folder);
    // The password is stored protected under the user's key, as the window stores it.
    {
        // Points this process at the .config folder that the child reaches through its HOME. Both
        // must use the same one, or the child could not read the password protected here. The
        // scope ends the redirection right after the source list is saved.
        const ScopedConfigHome config(home.filePath(".config"));
        SaveStore(state.SourceListPath, {POP3HostToStr(server.source("0102003abc"))});
    }
    QStringList settings;
    // Both paths name entries that this test does not create, so local mail of the test machine
    // stays out of the result.
    SetSetting(settings, SettingKeys::MaildirPath, home.filePath("no-maildir"));
    SetSetting(settings, SettingKeys::MailSpoolPath, home.filePath("no-spool"));
    SaveStore(state.SettingsPath, settings);
    // Puts Anna on the secure list, which is what sets the two messages apart: hers is expected as
    // "listed", the offer as "spam".
    SaveStore(state.SecureListPath, {MakeSecureLine("anna@example.org", "Anna")});
    QFile ca(home.filePath("ca.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    // PEM blocks can simply follow one another in a file, so several certificates need no
    // separator.
    for (const QSslCertificate& certificate : server.caCertificates())
        ca.write(certificate.toPem());
    // The certificates must be on disk before the child process opens the file.
    ca.close();

    const ProgramRun check =
        runProgram(installed("bin/quillet-check"), {"--ca-file", ca.fileName()}, userEnvironment(home.path()));
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("listed    Anna <anna@example.org>")) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("spam      Offers <deals@shop.example>")) << check.out.toStdString();
    // Both messages are still on the server, the one reported as spam included: the check only
    // reads.
    EXPECT_EQ(server.messageCount(), 2);
}

// Runs the help window inside the test process, but on the installed files.
TEST(Install, InstalledHelpOpensAtItsTopic)
{
    const QString helpFolder = AppPaths::helpFolderFor(installed("bin"));
    // Both sides are cleaned first, so that a ".." or a doubled slash in either spelling does not
    // make equal folders differ.
    EXPECT_EQ(QDir::cleanPath(helpFolder), QDir::cleanPath(installed("share/quillet")));
    HelpWindow help;
    help.openTopic(QDir(helpFolder).filePath("quillet-help.htm"), "IDH_D1_CheckIncomings");
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.browser()->source().fragment(), "IDH_D1_CheckIncomings");
    // The fragment alone shows which address was asked for; the text shows that the page was
    // really loaded.
    EXPECT_TRUE(help.browser()->toPlainText().contains("Check messages"))
        << help.browser()->toPlainText().toStdString();
}

} // namespace
