/*
 * Checks how mail programs are found on the machine: which local stores exist, which program a
 * mailto command starts, and where the store paths come from. Stores and desktop files are built
 * in temporary folders, so the answers depend on what each test has put there. Tests that read
 * environment variables change them through ScopedEnvironment, which restores them when the test
 * ends. Within a test the steps build on each other: files are added, replaced or removed, and the
 * same function is asked again.
 */
#include "mailaccess/AgentPaths.h"
#include "mailaccess/MailAgents.h"

#include "support/AgentStores.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment
{
public:
    // Only the first change of a name saves its value, so after several calls the value from
    // before the test is still the one restored. nullopt records a variable that was not set,
    // which differs from one set to nothing.
    void set(const char* name, const QByteArray& value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    // Goes through set() to have the old value saved; the empty value put there is removed again
    // at once.
    void unset(const char* name)
    {
        set(name, QByteArray());
        qunsetenv(name);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests in the same process
    // find the old environment.
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace

TEST(MailAgents, DetectionByTheStoresThatAreThere)
{
    // The result is a sum of flags: 2 for the Maildir, 4 for the spool file, 6 for both. The paths
    // are filled in first while nothing exists, which must give 0.
    QTemporaryDir dir;
    AgentPaths paths;
    paths.maildir = dir.filePath(QStringLiteral("Maildir"));
    paths.mailSpool = dir.filePath(QStringLiteral("tom"));
    EXPECT_EQ(DetectMailAgents(paths), 0);

    ASSERT_TRUE(makeMaildir(paths.maildir));
    EXPECT_EQ(DetectMailAgents(paths), 2);

    // An empty spool file counts: it is the file that matters, not mail in it.
    ASSERT_TRUE(writeFileBytes(paths.mailSpool, QByteArray()));
    EXPECT_EQ(DetectMailAgents(paths), 6);

    // Without its "new" folder the Maildir no longer counts, although the folder itself is still
    // there: 6 drops to 4.
    ASSERT_TRUE(QDir(paths.maildir + QStringLiteral("/new")).removeRecursively());
    EXPECT_EQ(DetectMailAgents(paths), 4);

    // A folder where the spool file should be, and paths left empty, count as absent.
    paths.mailSpool = dir.path();
    EXPECT_EQ(DetectMailAgents(paths), 0);
    EXPECT_EQ(DetectMailAgents(AgentPaths()), 0);
}

TEST(MailAgents, MailtoCommandTexts)
{
    // The two fallback rows name both programs in either order, and Outlook wins both times, so
    // the place in the text does not decide. "outlook %u" shows that the name needs its ".exe".
    const struct
    {
        const char* text;
        MailAgentKind kind;
    } cases[] = {
        {"\"C:\\PROGRA~1\\MICROS~1\\Office16\\OUTLOOK.EXE\" -c IPM.Note /m \"%1\"", AgentOutlook},
        {"wine \"C:\\Program Files\\Microsoft Office\\outlook.exe\" /m %u", AgentOutlook},
        {"\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1", AgentExpress},
        {"outlook.exe --fallback msimn.exe", AgentOutlook},
        {"msimn.exe --fallback outlook.exe", AgentOutlook},
        {"thunderbird -compose %u", AgentUnknown},
        {"outlook %u", AgentUnknown},
        {"", AgentUnknown},
        // Only a to z are raised: a dotless i stays what it is.
        {"MS\xc4\xb1MN.EXE", AgentUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDefaultMailAgent(QString::fromUtf8(c.text)), c.kind) << c.text;
}

// The handler named by xdg-mime, read from its desktop file (xdg-mime names it only when the
// program its Exec line starts with is there).
TEST(MailAgents, DefaultAgentFromTheDesktopsMailtoHandler)
{
    QTemporaryDir dir;
    ScopedEnvironment env;
    // These four folders replace the user's own configuration, so a mail program registered on the
    // machine cannot answer. The desktop variables are unset because xdg-mime chooses its way of
    // asking by them.
    env.set("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    env.set("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc")).toUtf8());
    env.set("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    env.set("XDG_DATA_DIRS", dir.filePath(QStringLiteral("share")).toUtf8());
    env.unset("XDG_CURRENT_DESKTOP");
    env.unset("DESKTOP_SESSION");
    env.unset("KDE_FULL_SESSION");
    env.unset("GNOME_DESKTOP_SESSION_ID");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data/applications/wine"))));
    EXPECT_EQ(GetDefaultMailAgent(), AgentUnknown);

    // A desktop file in a subfolder has the folder in its ID, so wine/outlook.desktop is
    // registered below as wine-outlook.desktop. The second group has an Exec line of its own,
    // which must not be taken for the main one.
    ASSERT_TRUE(writeFileBytes(
        dir.filePath(QStringLiteral("data/applications/wine/outlook.desktop")),
        "[Desktop Entry]\nType=Application\nName=Mail\n"
        "Exec=env WINEPREFIX=/home/tom/.wine wine \"C:\\\\Program Files\\\\Microsoft Office\\\\outlook.exe\" /m %u\n"
        "[Desktop Action compose]\nExec=msimn.exe\n"));
    ASSERT_TRUE(writeFileBytes(dir.filePath(QStringLiteral("config/mimeapps.list")),
                               "[Default Applications]\nx-scheme-handler/mailto=wine-outlook.desktop\n"));
    QString command;
    ASSERT_TRUE(MailtoCommandText(command));
    EXPECT_TRUE(command.startsWith(QStringLiteral("env WINEPREFIX="))) << command.toStdString();
    EXPECT_EQ(GetDefaultMailAgent(), AgentOutlook);

    // outlook.desktop is still in place, but the handler now named has no file, so there is no
    // command to judge.
    ASSERT_TRUE(writeFileBytes(dir.filePath(QStringLiteral("config/mimeapps.list")),
                               "[Default Applications]\nx-scheme-handler/mailto=gone.desktop\n"));
    EXPECT_EQ(GetDefaultMailAgent(), AgentUnknown);
}

TEST(AgentPaths, SettingsThenEnvironmentThenDefaults)
{
    ScopedEnvironment env;
    env.set("MAILDIR", "/home/tom/.mail");
    env.set("MAIL", "/var/spool/mail/tom");
    env.set("USER", "tom");

    // The environment names other paths at the same time, so these results show that the settings
    // win. The lower-case "maildirpath" shows that keys match in any case.
    const AgentPaths fromSettings = AgentPaths::fromSettings({QStringLiteral("maildirpath=/srv/Maildir"),
                                                              QStringLiteral("MailSpoolPath=/srv/spool"),
                                                              QStringLiteral("SendmailPath=/usr/bin/msmtp")});
    EXPECT_EQ(fromSettings.maildir, QStringLiteral("/srv/Maildir"));
    EXPECT_EQ(fromSettings.mailSpool, QStringLiteral("/srv/spool"));
    EXPECT_EQ(fromSettings.sendmail, QStringLiteral("/usr/bin/msmtp"));

    const AgentPaths fromEnvironment = AgentPaths::fromSettings({});
    EXPECT_EQ(fromEnvironment.maildir, QStringLiteral("/home/tom/.mail"));
    EXPECT_EQ(fromEnvironment.mailSpool, QStringLiteral("/var/spool/mail/tom"));
    EXPECT_EQ(fromEnvironment.sendmail, QStringLiteral("/usr/sbin/sendmail"));

    // With MAIL gone the spool path is made from USER, which is still "tom": /var/mail/tom.
    env.unset("MAILDIR");
    env.unset("MAIL");
    const AgentPaths defaults = AgentPaths::fromSettings({});
    EXPECT_EQ(defaults.maildir, QDir::homePath() + QStringLiteral("/Maildir"));
    EXPECT_EQ(defaults.mailSpool, QStringLiteral("/var/mail/tom"));
}
