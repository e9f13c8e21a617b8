// "Background checks": the schedule kept in generalset.vdb and the start-up entry the desktop
// starts at login, checked by the desktop's own validator.
#include "shell/Autostart.h"
#include "shell/BackgroundController.h"

#include "records/Settings.h"
#include "records/Store.h"
#include "support/ScopedConfigHome.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Tests the login entry and the check schedule against temporary files, with the dialog replaced
// by a script. A table of paths pins the quoting of the Exec line. StartAtLogin moves the
// configuration home into a temporary folder, so the entry written by Autostart lands there and
// can be read back and validated. BackgroundChecks adds a seeded settings store and runs the
// controller on it, gathering the minutes passed to the callback, so one answer can be followed to
// the store, the callback and the entry.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// desktop-file-validate's complaints about the entry at path; empty when it passes.
QString validatorComplaints(const QString& path)
{
    // A missing tool comes back as a complaint, so the test fails instead of passing unchecked.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return QStringLiteral("desktop-file-validate is not installed (scripts/test installs it)");
    QProcess p;
    // Both output channels are joined, so a complaint on either one reaches readAll() below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(validator, {path});
    if (!p.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    // A warning printed with exit code 0 still counts as a complaint, and a silent failure still
    // returns text such as " (exit 1)".
    return p.exitCode() == 0 && out.isEmpty() ? QString() : out + QStringLiteral(" (exit %1)").arg(p.exitCode());
}

struct ExecCase
{
    const char* program;
    const char* written; // as the Exec line holds it
};

class ExecArgument : public ::testing::TestWithParam<ExecCase>
{
};

TEST_P(ExecArgument, QuotedByTheDesktopEntryRules)
{
    EXPECT_EQ(Autostart::execArgument(QString::fromUtf8(GetParam().program)), QString::fromUtf8(GetParam().written));
}

// The expected texts carry two layers of escaping, besides that of C++. In the file, $, ` and "
// each get two backslashes in front, and one backslash becomes four. A space or semicolon brings
// the surrounding quotes, while % is doubled without them. A path with a line break yields an
// empty argument.
INSTANTIATE_TEST_SUITE_P(Paths, ExecArgument,
                         ::testing::Values(ExecCase{"/usr/bin/quillet", "/usr/bin/quillet"},
                                           ExecCase{"/home/ann/My Programs/quillet",
                                                    "\"/home/ann/My Programs/quillet\""},
                                           ExecCase{"/opt/a$b`c\"d/quillet", "\"/opt/a\\\\$b\\\\`c\\\\\"d/quillet\""},
                                           ExecCase{"/opt/back\\slash/quillet", "\"/opt/back\\\\\\\\slash/quillet\""},
                                           ExecCase{"/opt/100%/quillet", "/opt/100%%/quillet"},
                                           ExecCase{"/opt/semi;colon/quillet", "\"/opt/semi;colon/quillet\""},
                                           ExecCase{"/opt/new\nline/quillet", ""}));

class StartAtLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        config.emplace(folder.filePath(QStringLiteral("config")));
    }
    // Runs before the fixture's members are destroyed, so the configuration home is given up while
    // its folder still exists.
    void TearDown() override { config.reset(); }

    QTemporaryDir folder;
    // Optional, so that it is made in SetUp, after the folder is known to be valid.
    std::optional<ScopedConfigHome> config;
};

TEST_F(StartAtLogin, TheEntryGoesUnderXdgConfigHomeAndPassesTheValidator)
{
    const QString path = Autostart::entryPath();
    EXPECT_EQ(path, folder.filePath(QStringLiteral("config/autostart/org.example.quillet.desktop")));
    // Both programs share one entry path, so the second enable() has to replace the first entry.
    // The second path needs quoting for its space, quotes and dollar sign.
    for (const QString& program :
         {QStringLiteral("/usr/bin/quillet"), QStringLiteral("/home/ann/my \"odd\" $folder/quillet")}) {
        QString error;
        ASSERT_TRUE(Autostart::enable(program, &error)) << error.toStdString();
        EXPECT_TRUE(Autostart::isEnabled());
        EXPECT_EQ(validatorComplaints(path), QString()) << program.toStdString();
        // The line break in the expected text pins the end of the line: nothing may follow --tray.
        EXPECT_TRUE(readText(path).contains(QStringLiteral("Exec=") + Autostart::execArgument(program)
                                            + QStringLiteral(" --tray\n")));
    }
    QString error;
    ASSERT_TRUE(Autostart::disable(&error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(Autostart::disable(&error)) << "removing an entry that is not there is no failure";
}

TEST_F(StartAtLogin, ARelativeXdgConfigHomeIsIgnored)
{
    // Set after SetUp has run, so it replaces the temporary configuration home. Only the path is
    // compared here; no entry is enabled under the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(Autostart::entryPath(),
              QDir::homePath() + QStringLiteral("/.config/autostart/org.example.quillet.desktop"));
}

// The dialog, answered from a script; it records what it was shown.
struct ScriptedBackgroundDialog : BackgroundDialog
{
    // An empty answer plays the user cancelling.
    std::optional<BackgroundChoice> answer;
    std::optional<BackgroundChoice> shown;
    std::optional<BackgroundChoice> ask(const BackgroundChoice& current) override
    {
        shown = current;
        return answer;
    }
};

class BackgroundChecks : public StartAtLogin
{
protected:
    void SetUp() override
    {
        StartAtLogin::SetUp();
        // The folder is set before SettingsPath is used. The two seeded lines have nothing to do
        // with the schedule, so the tests can show that they survive a change.
        state.setFolder(folder.path());
        SaveStore(state.SettingsPath, {QStringLiteral("Password=violet"), QStringLiteral("IniWidth=700")});
        LoadStore(state.SettingsPath, state.SettingsList);
    }
    void run(std::optional<BackgroundChoice> answer)
    {
        dialog.answer = answer;
        // Each run makes a new controller, so a second run learns of the first only through state
        // and the entry on disk. The list applied keeps growing across runs.
        BackgroundController(state, dialogs, dialog, QStringLiteral("/usr/bin/quillet"), [this](int minutes) {
            applied.append(minutes);
        }).run();
    }
    // Reads the file again rather than state.SettingsList, so a change made only in memory is not
    // mistaken for a saved one.
    QStringList stored() const
    {
        QStringList lines;
        LoadStore(state.SettingsPath, lines);
        return lines;
    }

    RunState state;
    ScriptedDialogs dialogs;
    ScriptedBackgroundDialog dialog;
    QList<int> applied;
};

TEST_F(BackgroundChecks, OkKeepsTheIntervalAndWritesTheEntry)
{
    run(BackgroundChoice{20, true});
    EXPECT_EQ(dialog.shown->minutes, 0);
    EXPECT_FALSE(dialog.shown->startAtLogin);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Password=violet"), QStringLiteral("IniWidth=700"),
                                     QStringLiteral("CheckEveryMinutes=20")}));
    EXPECT_EQ(applied, QList<int>{20});
    EXPECT_TRUE(Autostart::isEnabled());

    // Turning the schedule off removes its line instead of storing 0, yet the callback still
    // receives the 0, which makes applied {20, 0}.
    run(BackgroundChoice{0, false}); // both off again
    EXPECT_EQ(dialog.shown->minutes, 20);
    EXPECT_TRUE(dialog.shown->startAtLogin);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Password=violet"), QStringLiteral("IniWidth=700")}));
    EXPECT_EQ(applied, (QList<int>{20, 0}));
    EXPECT_FALSE(Autostart::isEnabled());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(BackgroundChecks, CancelChangesNothing)
{
    run(std::nullopt);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Password=violet"), QStringLiteral("IniWidth=700")}));
    // Even a call repeating the old interval would fail here: cancelling must not reach the
    // callback.
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_FALSE(Autostart::isEnabled());
}

TEST_F(BackgroundChecks, AnEntryThatCannotBeWrittenIsReported)
{
    // A file where the autostart folder should be.
    QDir().mkpath(folder.filePath(QStringLiteral("config")));
    QFile blocker(folder.filePath(QStringLiteral("config/autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    run(BackgroundChoice{5, true});
    // The failed entry does not undo the interval: 5 is applied, and one message box tells of the
    // failure.
    EXPECT_EQ(applied, QList<int>{5}) << "the schedule is kept all the same";
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, Box::KindMistake);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("could not be made")))
        << dialogs.shown[0].text.toStdString();
}

TEST(CheckEveryMinutes, ReadsOnlyACountOfMinutes)
{
    // Blanks around a number are dropped, so " 5 " gives 5. Negative numbers, words and an empty
    // value give 0, which means no schedule. A count that is too large is cut to MaxMinutes rather
    // than refused.
    const struct
    {
        const char* value;
        int minutes;
    } rows[] = {{"15", 15},
                {" 5 ", 5},
                {"0", 0},
                {"-3", 0},
                {"soon", 0},
                {"", 0},
                {"100000", BackgroundController::MaxMinutes}};
    for (const auto& row : rows) {
        // A new list for each row keeps an earlier value from showing through.
        QStringList settings;
        SetSetting(settings, SettingKeys::CheckEveryMinutes, QLatin1String(row.value));
        EXPECT_EQ(CheckEveryMinutes(settings), row.minutes) << row.value;
    }
}

} // namespace
