/*
 * Runs MaildirStore on Maildirs built in temporary folders, checking which names scan() lists and
 * in what order, how the seen flag joins a file name, and when a root counts as present. The
 * entries scan() returns are later handed to read(), markSeen() and remove(), so they have to stay
 * usable after the file behind them was renamed. Results are checked on disk as well as through
 * the store.
 */
#include "mailaccess/MaildirStore.h"

#include "support/AgentStores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the scan, so comparing the result checks the sorting as well as the
// selection.
QStringList uniqueNames(const QList<MaildirStore::Entry>& entries)
{
    QStringList names;
    for (const MaildirStore::Entry& entry : entries)
        names.append(entry.uniqueName);
    return names;
}

} // namespace

// Delivery order comes from the names, not from the folder listing or new/ before cur/.
TEST(MaildirStore, ScansNewAndCurInDeliveryOrder)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Maildir"));
    ASSERT_TRUE(makeMaildir(root));
    const QByteArray message = agentMessage(QStringLiteral("plain.eml"));
    writeFileBytes(root + QStringLiteral("/cur/1765700000.M5P1.host:2,S"), message);
    writeFileBytes(root + QStringLiteral("/new/1765700000.M40P1.host"), message);
    writeFileBytes(root + QStringLiteral("/new/999999999.M900000P1.host"), message); // one digit fewer: earlier
    // Within one second the number after M decides: 5, then 7, then 40. As plain text M40 would
    // come before M5, and this name, beginning with V, after both.
    writeFileBytes(root + QStringLiteral("/cur/1765700000.V803I12M7P1.host:2,RS"), message);
    writeFileBytes(root + QStringLiteral("/new/1765700001.M1P1.host"), message);
    // A name with a leading dot is no message and is absent from the expected list.
    writeFileBytes(root + QStringLiteral("/new/.hidden-by-a-mail-program"), message);

    const MaildirStore store(root);
    ASSERT_TRUE(store.isPresent());
    EXPECT_EQ(uniqueNames(store.scan()),
              QStringList({QStringLiteral("999999999.M900000P1.host"), QStringLiteral("1765700000.M5P1.host"),
                           QStringLiteral("1765700000.V803I12M7P1.host"), QStringLiteral("1765700000.M40P1.host"),
                           QStringLiteral("1765700001.M1P1.host")}));
}

TEST(MaildirStore, SeenFileNameAddsTheFlagOnce)
{
    // A bare name gains ":2,S"; in existing flags S goes to its alphabetical place, so RT becomes
    // RST. A name that has S already, or whose suffix begins with ":1,", comes back unchanged.
    const struct
    {
        const char* name;
        const char* seen;
    } cases[] = {
        {"1.M1P1.h", "1.M1P1.h:2,S"},        {"1.M1P1.h:2,", "1.M1P1.h:2,S"},
        {"1.M1P1.h:2,FR", "1.M1P1.h:2,FRS"}, {"1.M1P1.h:2,RT", "1.M1P1.h:2,RST"},
        {"1.M1P1.h:2,S", "1.M1P1.h:2,S"},    {"1.M1P1.h:1,experimental", "1.M1P1.h:1,experimental"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaildirStore::seenFileName(QString::fromLatin1(c.name)), QString::fromLatin1(c.seen)) << c.name;
}

// Another mail program moved the file (new/ to cur/, flags changed) after our scan.
TEST(MaildirStore, FollowsAMessageThatAnotherProgramMoved)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(makeMaildir(root));
    const QString unique = deliverToMaildir(root, agentMessage(QStringLiteral("plain.eml")), 1765700000, 1);
    const MaildirStore store(root);
    QList<MaildirStore::Entry> entries = store.scan();
    ASSERT_EQ(entries.size(), 1);
    // From here on entries[0] describes a path that no longer exists; only the unique part of the
    // name still matches.
    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/new/") + unique,
                              root + QStringLiteral("/cur/") + unique + QStringLiteral(":2,F")));

    QByteArray raw;
    ASSERT_TRUE(store.read(entries[0], raw));
    EXPECT_EQ(raw, agentMessage(QStringLiteral("plain.eml")));
    // The F set by the other program must survive: the result is FS, not S alone.
    ASSERT_TRUE(store.markSeen(entries[0]));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/cur/") + unique + QStringLiteral(":2,FS")));
    ASSERT_TRUE(store.remove(entries[0]));
    EXPECT_TRUE(store.scan().isEmpty());
    EXPECT_FALSE(store.read(entries[0], raw));
    EXPECT_FALSE(store.remove(entries[0]));
}

TEST(MaildirStore, IsPresentOnlyWithAllThreeFolders)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Maildir"));
    EXPECT_FALSE(MaildirStore(root).isPresent());
    ASSERT_TRUE(makeMaildir(root));
    EXPECT_TRUE(MaildirStore(root).isPresent());
    // new/ and cur/ are still there, so this shows that tmp/ counts too.
    ASSERT_TRUE(QDir(root + QStringLiteral("/tmp")).removeRecursively());
    EXPECT_FALSE(MaildirStore(root).isPresent());
    EXPECT_FALSE(MaildirStore(QString()).isPresent());
}
