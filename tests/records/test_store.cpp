// Loading and saving store files, including saves that fail half-way.
#include "records/QuilletError.h"
#include "records/Store.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as "<missing>" and not as empty bytes, so a comparison with
// QByteArray() passes only when the file is there and holds nothing.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Store, LineEnds)
{
    struct Case
    {
        QByteArray bytes;
        QStringList lines;
    };
    // The arrays with a NUL inside give their length, since construction from a plain literal
    // stops at the first NUL. A final line end closes its line and starts no new one: "a\n\n" is
    // two lines, not three.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\n", {"a", ""}},
        // A NUL ends its own line only: the lines after a damaged one are still read.
        {QByteArray("a\r\nb\0c\r\nd", 10), {"a", "b", "d"}},
        {QByteArray("\0\r\nx\0\0y\nz", 9), {"", "x", "z"}},
        {QByteArray("a\nb\0", 5), {"a", "b"}},
        {"caf\xc3\xa9\r\n", {QString::fromUtf8("caf\xc3\xa9")}},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadStoreLines(buffer), c.lines) << c.bytes.toStdString();
    }
}

TEST(Store, SaveWritesCrLfAndLoadReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3.vdb");
    QStringList list = {"keep"};
    EXPECT_FALSE(LoadStore(path, list)); // missing file: list unchanged
    EXPECT_EQ(list, QStringList({"keep"}));

    SaveStore(path, {"one", "", QString::fromUtf8("tr\xc3\xa8s")});
    EXPECT_EQ(readFile(path), QByteArray("one\r\n\r\ntr\xc3\xa8s\r\n"));
    EXPECT_TRUE(LoadStore(path, list));
    EXPECT_EQ(list, QStringList({"one", "", QString::fromUtf8("tr\xc3\xa8s")}));

    SaveStore(path, {});
    EXPECT_EQ(readFile(path), QByteArray());
    writeFile(path, "a\nb\n");
    LoadStore(path, list);
    SaveStore(path, list);
    EXPECT_EQ(readFile(path), QByteArray("a\r\nb\r\n"));
}

// Held mail must not be readable by other local users; a mode the user chose stays.
TEST(Store, NewStoresAreTheUsersAloneAndRewritesKeepTheMode)
{
    QTemporaryDir dir;
    // Under mask 022 a file created with the usual mode 0666 would end up as 0644, so the 0600
    // below must come from SaveStore. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t oldMask = ::umask(022);
    const QString fresh = dir.filePath("msgstore.vdb");
    SaveStore(fresh, {"held"});
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));

    const QString shared = dir.filePath("dbemail.vdb");
    writeFile(shared, "a@example.org\r\n");
    // chmod ignores the umask. 0640 is neither the 0600 of a new store nor the 0644 of a plain
    // file, so a rewrite that reset the mode either way would show.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    SaveStore(shared, {"b@example.org"});
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(readFile(shared), QByteArray("b@example.org\r\n"));
    ::umask(oldMask);
}

TEST(Store, SaveIntoAMissingFolderFailsNamingTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gone/dbemail.vdb");
    try {
        SaveStore(path, {"x"});
        FAIL() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
}

// A disk that fills up in the middle of a save: the old file must stay whole.
TEST(Store, SaveThatFailsHalfWayLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("msgstore.vdb");
    writeFile(path, "old line\r\n");

    struct rlimit saved
    {
    };
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
    // ignored the write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering just the soft limit lets the test raise it again afterwards without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QStringList big;
    // The shortest line is 15 characters repeated 4 times, 60 bytes, so 20000 lines make over 1.2
    // million bytes against a limit of 65536.
    for (int i = 0; i < 20000; ++i)
        big.append(QString("message line %1 ").arg(i).repeated(4));
    // The result is kept in a flag because FAIL() inside the try would return from the test with
    // the limit still lowered.
    bool failed = false;
    try {
        SaveStore(path, big);
    } catch (const QuilletError& e) {
        failed = true;
        EXPECT_TRUE(e.message().contains(path));
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(failed);
    EXPECT_EQ(readFile(path), QByteArray("old line\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"msgstore.vdb"}));
}

// A device that accepts a few bytes and then refuses, as a full disk does.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : m_room(room) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        // A chunk larger than the remaining room is refused whole, and the room stays as it was.
        if (len > m_room)
            return -1;
        m_room -= len;
        return len;
    }

private:
    qint64 m_room;
};

TEST(Store, WriteReportsAFailingDevice)
{
    FailingDevice device(10);
    device.open(QIODevice::WriteOnly);
    // The 10 bytes of the first line would just fit; its line end and the second line do not.
    EXPECT_FALSE(WriteStoreLines(device, {"0123456789", "more"}));
    FailingDevice roomy(1000);
    roomy.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteStoreLines(roomy, {"0123456789", "more"}));
}

} // namespace
