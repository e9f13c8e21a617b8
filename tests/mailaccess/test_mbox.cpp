/*
 * Checks MboxStore first on byte strings (quoting, message boundaries, dates of From lines), then
 * on a spool file that it opens, rewrites and closes. The fixture builds the file from separate
 * entries and keeps them, so the expected content after a removal is simply the other entries
 * joined, compared byte for byte. A store has to be open for writing before messages are removed,
 * and it holds its locks until close(). Locks and crashes are tried with separate processes, since
 * an fcntl lock does not conflict within one process and a killed process cannot go on testing.
 */
#include "mailaccess/MboxStore.h"

#include "support/AgentStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the same order as the entries of the fixture, so one index stands for a message in both
// lists.
const QStringList FiveIds = sampleMessageIds();

// Python's mailbox module in a process of its own, locking and unlocking on request.
class PythonMailbox
{
public:
    // Each input line names a method to call on the mailbox, and the answer is that name with "ed"
    // added: "lock" gives "locked". A lock held elsewhere gives "clash" instead. The output is
    // flushed because Python buffers what it writes to a pipe, and ask() would wait in vain.
    explicit PythonMailbox(const QString& path)
    {
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                                    QStringLiteral("import mailbox, sys\n"
                                                                   "box = mailbox.mbox(sys.argv[1], create=False)\n"
                                                                   "for line in sys.stdin:\n"
                                                                   "    try:\n"
                                                                   "        getattr(box, line.strip())()\n"
                                                                   "        print(line.strip() + 'ed', flush=True)\n"
                                                                   "    except mailbox.ExternalClashError:\n"
                                                                   "        print('clash', flush=True)\n"),
                                                    path});
    }
    // Closing the input ends the loop of the script, so Python exits by itself; otherwise the wait
    // would last the full 30 seconds.
    ~PythonMailbox()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }
    // Data may arrive in pieces, so it waits until a whole line is there. After a timeout or the
    // end of the process it returns what has come, perhaps nothing, which matches none of the
    // expected answers.
    QByteArray ask(const char* command)
    {
        m_process.write(QByteArray(command) + '\n');
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return m_process.readLine().trimmed();
    }

private:
    QProcess m_process;
};

class MboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mailbox has a folder to itself, so a listing of it shows what a rewrite left behind.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("spool"))));
        path = dir.filePath(QStringLiteral("spool/tom"));
        entries = sampleMboxEntries();
        original = entries.join();
        ASSERT_TRUE(writeFileBytes(path, original));
        // Set explicitly, so the rights checked later do not depend on the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    }

    // The mailbox without the entries at the given indexes.
    QByteArray without(std::initializer_list<int> gone) const
    {
        QByteArray kept;
        for (int i = 0; i < entries.size(); ++i)
            if (std::find(gone.begin(), gone.end(), i) == gone.end())
                kept += entries[i];
        return kept;
    }

    static QStringList idsWithout(std::initializer_list<int> gone)
    {
        QStringList ids;
        for (int i = 0; i < FiveIds.size(); ++i)
            if (std::find(gone.begin(), gone.end(), i) == gone.end())
                ids.append(FiveIds[i]);
        return ids;
    }

    void expectIndependentReaderSees(const QStringList& ids) const
    {
        bool ok = false;
        EXPECT_EQ(independentMboxMessageIds(path, &ok), ids);
        EXPECT_TRUE(ok);
    }

    QTemporaryDir dir;
    QString path;
    QList<QByteArray> entries;
    QByteArray original;
};

} // namespace

TEST(MboxQuoting, OneQuoteIsTakenOffEachQuotedFromLine)
{
    // A quoted line starts with one or more ">" directly followed by "From" and a blank. One ">"
    // is taken off, so ">>From a" becomes ">From a" and stays quoted once.
    const struct
    {
        const char* name;
        QByteArray text, plain;
    } cases[] = {
        {"nothing quoted", "Subject: a\n\nFrom me, no quote\nx >From y\n",
         "Subject: a\n\nFrom me, no quote\nx >From y\n"},
        {"first line", ">From here\nx\n", "From here\nx\n"},
        {"body lines, CR LF too", "S: a\n\n>From one\r\n>From two\n", "S: a\n\nFrom one\r\nFrom two\n"},
        {"a quoted quote keeps the rest", ">>From a\n>>>From b\n", ">From a\n>>From b\n"},
        {"no blank after From", ">Fromage\n>From\n", ">Fromage\n>From\n"},
        {"quotes not at a line start", "a>From b\n >From c\n", "a>From b\n >From c\n"},
        {"last line without a line end", "x\n>From end", "x\nFrom end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MboxStore::unquoteFrom(c.text), c.plain) << c.name;
        // quotesFrom() has to be true exactly where unquoteFrom() would change something.
        EXPECT_EQ(MboxStore::quotesFrom(c.text), c.text != c.plain) << c.name;
    }
}

TEST(MboxScan, EveryFromLineStartsAMessage)
{
    // The 56 is the length of the first message: 32 bytes of From line, 11 of subject, 1 blank
    // line, 11 of quoted line and 1 more blank line, line ends included.
    const struct
    {
        const char* name;
        QByteArray data;
        QList<qint64> offsets;
    } cases[] = {
        {"empty", "", {}},
        {"two, quoted From kept inside",
         "From a Mon Dec 14 09:12:44 2026\nSubject: a\n\n>From here\n\nFrom b Mon Dec 14 09:12:45 2026\nSubject: "
         "b\n\nx\n",
         {0, 56}},
        {"text before the first From line is no message", "junk\nFrom a Mon Dec 14 09:12:44 2026\n\nx", {5}},
        {"no From line at all", "Subject: x\n\nbody\n", {}},
        {"From without a blank line before it", "From a x\nA: 1\nFrom b y\n", {0, 14}},
    };
    for (const auto& c : cases) {
        const QList<MboxStore::Message> messages = MboxStore::scan(c.data);
        QList<qint64> offsets;
        // Starts at the first expected message, since text before it belongs to none: offset 5
        // after "junk". With no message expected it is the full size, and the check after the loop
        // holds.
        qint64 end = c.offsets.isEmpty() ? c.data.size() : c.offsets.first();
        for (const MboxStore::Message& m : messages) {
            offsets.append(m.offset);
            EXPECT_EQ(m.offset, end) << c.name; // messages follow each other up to the end
            end = m.offset + m.length;
        }
        EXPECT_EQ(end, c.data.size()) << c.name;
        EXPECT_EQ(offsets, c.offsets) << c.name;
    }
}

TEST(MboxScan, FromLineDates)
{
    // A line without a zone is local time. With +0100, 03:04:05 is 02:04:05 UTC, then converted to
    // local time. Missing seconds count as 0, and a text that is no date, or a day such as
    // February 30, gives an invalid QDateTime.
    const QDateTime local(QDate(2026, 12, 5), QTime(3, 4, 5));
    const struct
    {
        const char* line;
        QDateTime expected;
    } cases[] = {
        {"From tom@example.net  Sat Dec  5 03:04:05 2026", local},
        {"From MAILER-DAEMON Sat Dec 5 03:04:05 2026", local},
        {"From a@b Sat Dec  5 03:04:05 2026 +0100",
         QDateTime(QDate(2026, 12, 5), QTime(2, 4, 5), QTimeZone::utc()).toLocalTime()},
        {"From a@b Sat Dec  5 03:04:05 UTC 2026",
         QDateTime(QDate(2026, 12, 5), QTime(3, 4, 5), QTimeZone::utc()).toLocalTime()},
        {"From a@b Sat Dec  5 03:04 2026", QDateTime(QDate(2026, 12, 5), QTime(3, 4))},
        {"From a@b yesterday", QDateTime()},
        {"From a@b Sat Feb 30 03:04:05 2026", QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MboxStore::fromLineDate(c.line), c.expected) << c.line;
}

TEST_F(MboxTest, RemovingKeepsEveryOtherByteAndTheAccessRights)
{
    MboxStore store(path);
    QString error;
    ASSERT_TRUE(store.open(MboxStore::Access::Write, &error)) << error.toStdString();
    ASSERT_EQ(store.messages().size(), 5);
    // The bytes of a message run from its From line up to the next one, so they equal the whole
    // entry.
    EXPECT_EQ(store.messageBytes(3).toByteArray(), entries[3]);
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".lock")));
    // The store renumbers what is left: the original 0, 3 and 4 become 0, 1 and 2. The later
    // removal of 2 therefore takes the original 4, and 1, 2 and 4 are gone in the end.
    ASSERT_TRUE(store.removeMessages({1, 2}, &error)) << error.toStdString();
    EXPECT_EQ(store.messages().size(), 3);
    // Still locked: the rest of the session works on the new file.
    ASSERT_TRUE(store.removeMessages({2}, &error)) << error.toStdString();
    store.close();

    EXPECT_EQ(readFileBytes(path), without({1, 2, 4}));
    expectIndependentReaderSees(idsWithout({1, 2, 4}));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The rewrite puts a new file in place of the old one, so the rights have to be carried over.
    // The mask leaves out the bits for the file type.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Hidden files are listed too, so neither a temporary file nor a lock file can remain
    // unnoticed.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("spool"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("tom")}));
}

// A spool that links elsewhere is rewritten where the link points and stays a link.
TEST_F(MboxTest, ALinkedSpoolStaysALink)
{
    const QString real = dir.filePath(QStringLiteral("home-tom-mbox"));
    // The mailbox moves out of the spool folder and a link takes its name. Renaming a new file
    // onto the link itself would replace the link and leave the real mailbox unchanged.
    ASSERT_TRUE(QFile::rename(path, real));
    ASSERT_TRUE(QFile::link(real, path));
    MboxStore store(path);
    QString error;
    ASSERT_TRUE(store.open(MboxStore::Access::Write, &error)) << error.toStdString();
    ASSERT_TRUE(store.removeMessages({0}, &error)) << error.toStdString();
    store.close();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readFileBytes(real), without({0}));
}

// Killed between any two steps of a rewrite, the process leaves the old or the new mailbox,
// whole, and its dot-lock does not keep the next program out.
TEST_F(MboxTest, ACrashInTheMiddleOfARewriteLeavesAWholeMailbox)
{
    // The rename is the one moment at which the content changes: after the three steps before it
    // the old mailbox is still in place, and after it the new one.
    const struct
    {
        MboxStore::RewriteStep step;
        bool replaced;
    } cases[] = {
        {MboxStore::RewriteStep::TempCreated, false},
        {MboxStore::RewriteStep::HalfWritten, false},
        {MboxStore::RewriteStep::TempWritten, false},
        {MboxStore::RewriteStep::Renamed, true},
    };
    for (const auto& c : cases) {
        // The round before may have left the shortened mailbox or a different state, so the
        // content is set again.
        ASSERT_TRUE(writeFileBytes(path, original));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MboxStore store(path);
            // SIGKILL cannot be caught, so no destructor and no close() runs in the child, and
            // files and locks stay as they were at that step.
            store.setStepHook([&](MboxStore::RewriteStep reached) {
                if (reached == c.step)
                    ::kill(::getpid(), SIGKILL);
            });
            // If opening fails or the step is not reached, the child arrives at _exit and the
            // check for the signal fails. _exit also keeps the child from going on with the tests
            // or removing the folder it shares with the parent.
            if (store.open(MboxStore::Access::Write, nullptr))
                store.removeMessages({0, 4}, nullptr);
            ::_exit(3);
        }
        int status = 0;
        // Collecting the child matters for the lock as well: until then its process id still
        // exists and would look like that of a running program.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << int(c.step);

        EXPECT_EQ(readFileBytes(path), c.replaced ? without({0, 4}) : original) << int(c.step);
        expectIndependentReaderSees(c.replaced ? idsWithout({0, 4}) : FiveIds);
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".lock")));
        MboxStore next(path);
        QString error;
        // The dot-lock of the dead child is still there, so success within one second means that
        // it was taken over rather than waited for.
        EXPECT_TRUE(next.open(MboxStore::Access::Write, &error, 1000)) << error.toStdString();
        // The half-made new mailbox is cleared away by the next writer.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("spool"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("tom"), QStringLiteral("tom.lock")}));
    }
}

TEST_F(MboxTest, AWriterThatIgnoredTheLocksStopsTheRewrite)
{
    MboxStore store(path);
    ASSERT_TRUE(store.open(MboxStore::Access::Write, nullptr));
    const QByteArray late =
        mboxEntry(agentMessage(QStringLiteral("plain.eml")), "late@example.org", QDateTime::currentDateTime());
    // The store has already read the mailbox. This append takes no lock, as a careless mail
    // program would do it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(late);
    // Closing writes out what QFile has buffered, so the file has grown before the store starts
    // its rewrite.
    file.close();
    QString error;
    // Going on would replace the file with one built from the earlier reading, and the late
    // message would be lost. The removal is refused and both parts stay.
    EXPECT_FALSE(store.removeMessages({0}, &error));
    EXPECT_FALSE(error.isEmpty());
    store.close();
    EXPECT_EQ(readFileBytes(path), original + late);
}

TEST_F(MboxTest, AMailboxLockedByAnotherProgramIsLeftAlone)
{
    // A dot-lock of a running process.
    const QString lockPath = path + QStringLiteral(".lock");
    // The parent process is running and is not the test itself, so its number makes a lock that is
    // neither left over nor our own.
    ASSERT_TRUE(writeFileBytes(lockPath, QByteArray::number(qint64(::getppid())) + '\n'));
    MboxStore store(path);
    QString error;
    // The last argument is the longest wait in milliseconds; 300 appears in the message as 0.3
    // seconds.
    EXPECT_FALSE(store.open(MboxStore::Access::Write, &error, 300));
    EXPECT_EQ(error, QStringLiteral("The mailbox \"%1\" is locked by another program: its lock file %1.lock (made by "
                                    "process %2) was still there after 0.3 seconds.")
                         .arg(path)
                         .arg(::getppid()));
    EXPECT_TRUE(QFile::exists(lockPath));
    ASSERT_TRUE(QFile::remove(lockPath));

    // An fcntl lock alone, of another process.
    QProcess holder;
    // This process takes the fcntl lock and no dot-lock. It says when it holds the lock, then
    // waits on its input, so the lock lasts until the test closes that channel.
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, sys\nf = open(sys.argv[1], 'r+')\nfcntl.lockf(f, fcntl.LOCK_EX)\n"
                                 "print('locked', flush=True)\nsys.stdin.read()\n"),
                  path});
    // Without waiting for this line, the store could get in before the lock is held.
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
    EXPECT_FALSE(store.open(MboxStore::Access::Write, &error, 300));
    EXPECT_EQ(error,
              QStringLiteral("The mailbox \"%1\" is locked by another program: an fcntl write lock of process %2 "
                             "held it still after 0.3 seconds.")
                  .arg(path)
                  .arg(holder.processId()));
    EXPECT_FALSE(QFile::exists(lockPath)) << "our own dot-lock is given back";
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));

    // Python's mailbox module, which takes an fcntl lock and then a dot-lock of its own form.
    PythonMailbox python(path);
    ASSERT_EQ(python.ask("lock"), QByteArray("locked"));
    EXPECT_FALSE(store.open(MboxStore::Access::Write, &error, 300));
    // Only the word is checked here, since either of the two locks Python holds may be the one
    // reported.
    EXPECT_TRUE(error.contains(QStringLiteral("locked"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(lockPath)) << "its dot-lock is left alone";
    ASSERT_EQ(python.ask("unlock"), QByteArray("unlocked"));

    // And the other way round: while we hold the mailbox, it cannot lock it.
    ASSERT_TRUE(store.open(MboxStore::Access::Write, &error, 300)) << error.toStdString();
    EXPECT_EQ(python.ask("lock"), QByteArray("clash"));
    store.close();
    EXPECT_EQ(python.ask("lock"), QByteArray("locked"));
    EXPECT_EQ(python.ask("unlock"), QByteArray("unlocked"));

    // The same object opens again after failed attempts and a close, so neither leaves it
    // unusable.
    EXPECT_TRUE(store.open(MboxStore::Access::Write, &error, 300)) << error.toStdString();
    // No attempt to lock, failed or not, has changed the mailbox.
    EXPECT_EQ(readFileBytes(path), original);
}

// The windows repaint while the mailbox waits for another program's lock.
TEST_F(MboxTest, WaitingForALockKeepsTheEventLoopTurning)
{
    const QString lockPath = path + QStringLiteral(".lock");
    // As the parent process keeps running, the lock stays valid and open() has to use up its whole
    // waiting time.
    ASSERT_TRUE(writeFileBytes(lockPath, QByteArray::number(qint64(::getppid())) + '\n'));
    int fired = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&fired] { ++fired; });
    // At 10 ms about 30 ticks fit into the wait of 300 ms. The test does not run the event loop
    // itself, so the ticks counted come from inside open(); asking for just two leaves room for a
    // slow machine.
    ticker.start(10);
    MboxStore store(path);
    QString error;
    EXPECT_FALSE(store.open(MboxStore::Access::Write, &error, 300));
    EXPECT_GT(fired, 1) << "the timer ran during the wait";
    ASSERT_TRUE(QFile::remove(lockPath));
}
