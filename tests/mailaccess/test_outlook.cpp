#include "mailaccess/OutlookAutomation.h"
#include "mailaccess/OutlookMail.h"

#include "records/QuilletError.h"
#include "support/AgentStores.h"
#include "support/RecordingSendmail.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives each test its own spool, sendmail recorder and paths, so a test may rewrite, lock or
// replace the mailbox without touching another's.
class OutlookMailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        entries = sampleMboxEntries();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("spool"))));
        paths.mailSpool = dir.filePath(QStringLiteral("spool/tom"));
        // This folder is not created; the mail of these tests lies in the spool file.
        paths.maildir = dir.filePath(QStringLiteral("no-maildir"));
        paths.sendmail = sendmail.path();
        ASSERT_TRUE(writeFileBytes(paths.mailSpool, entries.join()));
    }

    QByteArray spool() const { return readFileBytes(paths.mailSpool); }

    // Builds the spool expected after a deletion from the untouched source entries. The indexes
    // count from 0, while mailbox positions count from 1: {0, 3, 4} stands for positions 1, 4 and
    // 5.
    QByteArray entriesAt(std::initializer_list<int> kept) const
    {
        QByteArray bytes;
        for (int i : kept)
            bytes += entries[i];
        return bytes;
    }

    // Reads the mailbox through the code under test to learn the ids that a deletion takes. EXPECT
    // is used because the ASSERT macros need a function returning void, so a failed read still
    // returns a list, and indexing it may then be out of range.
    QStringList entryIds()
    {
        TMailUnitList list;
        EXPECT_TRUE(ReceiveOutlookMail(list, paths));
        QStringList ids;
        for (const TMailUnit& unit : list)
            ids.append(unit.MessageId);
        return ids;
    }

    QTemporaryDir dir;
    RecordingSendmail sendmail;
    AgentPaths paths;
    // The bytes of the single messages in mailbox order; joined they are exactly the spool that
    // SetUp writes.
    QList<QByteArray> entries;
};

// For sending, SenderAddress holds the recipient, as the To lines checked below show. SenderName
// is filled with a marker text that must not turn up in the message.
TMailUnit outgoing(const QString& to, const QString& attachment = QString())
{
    TMailUnit unit;
    unit.Source = QStringLiteral("msoutlook");
    unit.SenderAddress = to;
    unit.SenderName = QStringLiteral("Not Used");
    unit.Subject = QStringLiteral("Our new tag");
    unit.Body = QStringLiteral("Hello\r\nfriends");
    unit.Attachments = attachment;
    return unit;
}

} // namespace

TEST_F(OutlookMailTest, ReceiveReadsEveryItemInPositionOrderWithoutChangingTheMailbox)
{
    // The list starts with one blank unit to show that receiving appends and does not clear: 1 + 5
    // messages make 6. The blank one is then removed, so that list[0] is position 1.
    TMailUnitList list(1);
    ASSERT_TRUE(ReceiveOutlookMail(list, paths));
    ASSERT_EQ(list.size(), 6);
    list.removeFirst();

    QStringList ids;
    for (int i = 0; i < 5; ++i) {
        const TMailUnit& unit = list[i];
        EXPECT_EQ(unit.Source, QStringLiteral("msoutlook"));
        // The sender's display name arrives in FromName; the address and sender fields stay empty
        // for this source.
        EXPECT_TRUE(unit.FromAddress.isEmpty() && unit.SenderAddress.isEmpty() && unit.SenderName.isEmpty());
        EXPECT_TRUE(unit.Attachments.isEmpty() && unit.MessageType.isEmpty() && unit.Category.isEmpty());
        // The date of the "From " line, not of the Date header.
        EXPECT_EQ(unit.Date, QDateTime(QDate(2026, 12, 14), QTime(9 + i, 12, 44))) << i;
        EXPECT_EQ(unit.MessageId.size(), 64);
        ids.append(unit.MessageId);
    }
    // A set drops duplicates, so five left means that no two messages share an id.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 5);
    EXPECT_EQ(list[0].FromName, QStringLiteral("Anna Berg"));
    EXPECT_EQ(list[0].Subject, QStringLiteral("Lunch on Thursday?"));
    // The mailbox quotes the line "From what I hear" as ">From what I hear"; the text is the message's own.
    EXPECT_TRUE(list[0].Body.contains(QStringLiteral("\r\n\r\nFrom what I hear"))) << list[0].Body.toStdString();
    EXPECT_EQ(list[1].FromName, QStringLiteral("Example Shop"));
    EXPECT_EQ(list[3].FromName, QStringLiteral("J\u00f6rg M\u00fcller"));
    EXPECT_TRUE(list[3].Body.startsWith(QStringLiteral("<html>")));
    EXPECT_TRUE(list[4].FromName.isEmpty());

    EXPECT_EQ(spool(), entries.join());
    EXPECT_FALSE(QFile::exists(paths.mailSpool + QStringLiteral(".lock")));
    // A second read must give the same ids, since a deletion finds its messages by ids from an
    // earlier read.
    EXPECT_EQ(entryIds(), ids) << "ids stay the same";
}

TEST_F(OutlookMailTest, AMissingOrEmptySpool)
{
    // An empty spool is a mailbox without messages, so reading it succeeds. A missing file or a
    // folder in its place makes receiving, deleting and sending return false.
    ASSERT_TRUE(writeFileBytes(paths.mailSpool, QByteArray()));
    TMailUnitList list;
    EXPECT_TRUE(ReceiveOutlookMail(list, paths));
    EXPECT_TRUE(list.isEmpty());

    for (const QString& spool : {dir.filePath(QStringLiteral("spool/nobody")), dir.filePath(QStringLiteral("spool"))}) {
        paths.mailSpool = spool;
        EXPECT_FALSE(ReceiveOutlookMail(list, paths));
        EXPECT_TRUE(list.isEmpty());
        EXPECT_FALSE(DeleteOutlookMail({QStringLiteral("x")}, paths));
        EXPECT_FALSE(SendOutlookMail({outgoing(QStringLiteral("a@example.org"))}, paths));
    }
    // Sending fails before sendmail is started when the mailbox cannot be opened.
    EXPECT_EQ(sendmail.callCount(), 0);
}

// After the item at position 2 goes, the former item 3 is compared at position 2.
TEST_F(OutlookMailTest, DeletesPositionsTwoAndThreeOfFiveInOneRewrite)
{
    const QStringList ids = entryIds();
    // The ids are given in both orders, because the result must follow from the mailbox and not
    // from the order of the request. Each round restores the full spool; the ids read before the
    // loop still fit, as the bytes are the same.
    for (const QStringList& asked : {QStringList{ids[1], ids[2]}, QStringList{ids[2], ids[1]}}) {
        ASSERT_TRUE(writeFileBytes(paths.mailSpool, entries.join()));
        ASSERT_TRUE(DeleteOutlookMail(asked, paths));
        EXPECT_EQ(spool(), entriesAt({0, 3, 4}));
        bool ok = false;
        const QStringList all = sampleMessageIds();
        // A second reader, separate from the code under test, confirms that the rewritten file
        // still parses as an mbox with the right three messages.
        EXPECT_EQ(independentMboxMessageIds(paths.mailSpool, &ok), QStringList({all[0], all[3], all[4]}));
        EXPECT_TRUE(ok);
        EXPECT_FALSE(QFile::exists(paths.mailSpool + QStringLiteral(".lock")));
    }
}

TEST_F(OutlookMailTest, DeleteWithNoMatchingIdDeletesNothing)
{
    // Ids that match nothing, an empty one among them, still count as a completed deletion. A
    // request without any ids returns false.
    EXPECT_TRUE(DeleteOutlookMail({QStringLiteral("0123"), QString()}, paths));
    EXPECT_FALSE(DeleteOutlookMail({}, paths));
    EXPECT_EQ(spool(), entries.join());
}

TEST_F(OutlookMailTest, DeleteOnAMailboxLockedByAnotherProgramFailsAndChangesNothing)
{
    const QStringList ids = entryIds();
    const QString lockPath = paths.mailSpool + QStringLiteral(".lock");
    // The lock names the parent process, so it belongs to a process other than the test itself.
    ASSERT_TRUE(writeFileBytes(lockPath, QByteArray::number(qint64(::getppid())) + '\n'));
    EXPECT_FALSE(DeleteOutlookMail({ids[0]}, paths));
    EXPECT_EQ(spool(), entries.join());
    // The other program's lock must survive the failed attempt; removing it would let two writers
    // at the mailbox.
    EXPECT_TRUE(QFile::exists(lockPath));
}

TEST_F(OutlookMailTest, ReadingALockedSpoolSaysItIsLockedAndByWhatKindOfLock)
{
    const QString lockPath = paths.mailSpool + QStringLiteral(".lock");
    ASSERT_TRUE(writeFileBytes(lockPath, QByteArray::number(qint64(::getppid())) + '\n'));
    TMailUnitList list;
    QStringList skipped;
    EXPECT_FALSE(ReceiveOutlookMail(list, paths, &skipped));
    EXPECT_TRUE(list.isEmpty());
    // A failed read reports its cause through the same list that otherwise names skipped messages.
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(
        skipped[0].startsWith(QStringLiteral("The mailbox \"%1\" is locked by another program: its lock file %2 "
                                             "(made by process %3)")
                                  .arg(paths.mailSpool, lockPath)
                                  .arg(::getppid())))
        << skipped[0].toStdString();
    EXPECT_EQ(spool(), entries.join());
}

TEST(OutlookAutomation, ItemsByPositionAndAFolderDroppedWithoutRelease)
{
    QTemporaryDir dir;
    AgentPaths paths;
    paths.mailSpool = dir.filePath(QStringLiteral("tom"));
    const QByteArray mailbox = sampleMboxEntries().join();
    ASSERT_TRUE(writeFileBytes(paths.mailSpool, mailbox));
    const auto application = OutlookApplication::Create(paths);
    ASSERT_TRUE(application);
    // An unknown namespace or folder number gives an empty result, whereas a bad item position
    // throws.
    EXPECT_FALSE(application->GetNamespace(QStringLiteral("IMAP")));
    const auto mapi = application->GetNamespace(QStringLiteral("MAPI"));
    ASSERT_TRUE(mapi);
    EXPECT_FALSE(mapi->GetDefaultFolder(5));
    {
        const auto inbox = mapi->GetDefaultFolder(OutlookNamespace::olFolderInbox);
        ASSERT_TRUE(inbox);
        // Positions run from 1 to 5 here, so 0 and 6 are the nearest values outside on either
        // side.
        EXPECT_THROW(inbox->Items()(0), QuilletError);
        EXPECT_THROW(inbox->Items()(6), QuilletError);
        OutlookItem second = inbox->Items()(2);
        second.Delete();
        // Deletion shows at once in the open folder: the count falls to 4, the deleted item can no
        // longer be read, and the former item 3 answers at position 2.
        EXPECT_EQ(inbox->Items().Count(), 4);
        EXPECT_THROW(second.Subject(), QuilletError);
        EXPECT_EQ(inbox->Items()(2).Subject(), QStringLiteral("Undelivered Mail Returned to Sender"));
    }
    // Leaving the block destroyed the folder without a release: the deletion is discarded, the
    // file keeps its bytes and the lock is gone.
    EXPECT_EQ(readFileBytes(paths.mailSpool), mailbox);
    EXPECT_FALSE(QFile::exists(paths.mailSpool + QStringLiteral(".lock")));
}

TEST_F(OutlookMailTest, SendsOneMessagePerUnitToTheUnitsAddress)
{
    const QString file = dir.filePath(QStringLiteral("notice.txt"));
    ASSERT_TRUE(writeFileBytes(file, "tag changed\n"));
    ASSERT_TRUE(SendOutlookMail(
        {outgoing(QStringLiteral("anna@example.org"), file), outgoing(QStringLiteral("tom@example.net"))}, paths));
    ASSERT_EQ(sendmail.callCount(), 2);
    EXPECT_TRUE(sendmail.message(1).contains("To: anna@example.org\n"));
    EXPECT_TRUE(sendmail.message(1).contains("filename=notice.txt"));
    EXPECT_TRUE(sendmail.message(2).contains("To: tom@example.net\n"));
    // Without an attachment the message is not built as multipart.
    EXPECT_FALSE(sendmail.message(2).contains("multipart"));
    EXPECT_FALSE(sendmail.message(2).contains("Not Used"));
    EXPECT_FALSE(SendOutlookMail({}, paths));
}

// A refused send or a file that is not there ends the operation; what was sent stays sent.
TEST_F(OutlookMailTest, ARefusedSendEndsWithAnError)
{
    // The recorder accepts the first message and refuses the second. A count of 2 then shows that
    // the third was never tried.
    sendmail.setExitStatuses({0, 1});
    const TMailUnitList list = {outgoing(QStringLiteral("a@example.org")), outgoing(QStringLiteral("b@example.org")),
                                outgoing(QStringLiteral("c@example.org"))};
    EXPECT_THROW(SendOutlookMail(list, paths), QuilletError);
    EXPECT_EQ(sendmail.callCount(), 2);

    EXPECT_THROW(
        SendOutlookMail({outgoing(QStringLiteral("a@example.org"), dir.filePath(QStringLiteral("gone.txt")))}, paths),
        QuilletError);
    // The count is still 2, so the missing attachment was noticed before sendmail was started.
    EXPECT_EQ(sendmail.callCount(), 2);
}

// Debian's spool folder is root:mail 2775, and a spool may be 0400: the user reads it, and only
// a deletion fails, with the reason.
TEST_F(OutlookMailTest, ASpoolTheUserMayOnlyReadIsReadAndOnlyDeletionFails)
{
    const QStringList ids = entryIds();
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("spool")));
    const QByteArray spoolPath = QFile::encodeName(paths.mailSpool);
    const bool root = ::geteuid() == 0;
    // QTemporaryDir makes its folder accessible to the owner alone; another user needs search
    // permission on it to reach the spool.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    struct Case
    {
        const char* name;
        mode_t folderMode;
        bool folderOwned;
        mode_t fileMode;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only folder", 0555, false, 0600, "but not write in its folder"},
        {"read-only file", 0755, true, 0400, "but not write it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // File modes do not hold root back, so under root the spool is given to another user id
        // and the folder to that id or to root. Without root the test's own user owns both, and
        // the modes alone deny the writing.
        if (root) {
            ASSERT_EQ(::chown(folder.constData(), c.folderOwned ? 65534 : 0, c.folderOwned ? 65534 : 0), 0);
            ASSERT_EQ(::chown(spoolPath.constData(), 65534, 65534), 0);
        }
        // Under root the unowned folder gets 0775: writable for its owner and group, but not for
        // the user who reads the spool.
        ASSERT_EQ(::chmod(folder.constData(), root && !c.folderOwned ? 0775 : c.folderMode), 0);
        ASSERT_EQ(::chmod(spoolPath.constData(), c.fileMode), 0);
        const AgentPaths p = paths;
        const QString reason = QLatin1String(c.reason);
        // The number returned tells which step went wrong: 1 for the read, 2 for a deletion that
        // did not throw, 3 for an error without the expected reason.
        EXPECT_EQ(RunAsOrdinaryUser([&] {
                      TMailUnitList list;
                      if (!ReceiveOutlookMail(list, p) || list.size() != 5)
                          return 1;
                      try {
                          DeleteOutlookMail({ids[0]}, p);
                          return 2;
                      } catch (const QuilletError& e) {
                          if (!e.message().contains(reason))
                              return 3;
                      }
                      return 0;
                  }),
                  0);
        EXPECT_EQ(spool(), entries.join());
        EXPECT_FALSE(QFile::exists(paths.mailSpool + QStringLiteral(".lock")));
    }
    ::chmod(folder.constData(), 0755);
}

// A FIFO in the spool's place never hangs the check; a message over the size limit is skipped
// by its position and the others are read.
TEST_F(OutlookMailTest, HostileSpoolsEndWithTheirReason)
{
    QByteArray huge = "From big@example.org Mon Dec 14 09:00:00 2026\n";
    // The limit is 64 << 20 = 67108864 bytes; the body alone exceeds it by ten. Standing between
    // two normal entries, the message has position 2.
    huge += "Subject: huge\n\n" + QByteArray((64 << 20) + 10, 'x') + "\n\n";
    ASSERT_TRUE(writeFileBytes(paths.mailSpool, entries[0] + huge + entries[1]));
    TMailUnitList list;
    QStringList skipped;
    // A skipped message does not make the read fail; it is reported in the second list.
    EXPECT_TRUE(ReceiveOutlookMail(list, paths, &skipped));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(skipped, QStringList{"the message at position 2 was skipped: it is larger than 67108864 bytes"});

    ASSERT_TRUE(QFile::remove(paths.mailSpool));
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here.
    // The spool file is removed first because mkfifo fails on an existing path.
    ASSERT_EQ(::mkfifo(QFile::encodeName(paths.mailSpool).constData(), 0600), 0);
    TMailUnitList none;
    EXPECT_FALSE(ReceiveOutlookMail(none, paths));
    EXPECT_TRUE(none.isEmpty());
}
