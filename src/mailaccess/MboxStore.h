#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// A user's mbox spool as Unix mail programs share it. While open, the mailbox is locked the
// usual way (a "<mbox>.lock" dot-lock file, then an fcntl lock on the file itself), so the
// delivery agent and other mail programs wait. Deleting rewrites the whole mailbox into a new
// file beside it and renames that over the old one: a crash leaves the old or the new mailbox,
// and every message kept stays byte for byte.
class MboxStore
{
public:
    enum class Access { Read, Write };

    // One message: from the start of its "From " line up to the next one (or the end).
    struct Message
    {
        qint64 offset = 0;
        qint64 length = 0;
    };

    // The points of a rewrite, for tests that stop the process between them.
    enum class RewriteStep { TempCreated, HalfWritten, TempWritten, Renamed };
    using StepHook = std::function<void(RewriteStep)>;

    // How long open() waits for a lock that someone else holds.
    static constexpr int DefaultLockWaitMs = 5000;
    // A dot-lock older than this is taken to be left over from a crash.
    static constexpr int StaleDotLockSeconds = 300;

    explicit MboxStore(QString path);
    ~MboxStore();
    MboxStore(const MboxStore&) = delete;
    MboxStore& operator=(const MboxStore&) = delete;

    // Locks and reads the mailbox. Read access goes on without the dot-lock when the spool
    // folder allows no lock file; Write access needs it. False, with a reason, on failure.
    bool open(Access access, QString* error, int lockWaitMs = DefaultLockWaitMs);
    // Unlocks and forgets what was read.
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    const QByteArray& data() const { return m_data; }
    const QList<Message>& messages() const { return m_messages; }
    // The message's bytes, its "From " line included; valid until the mailbox changes or closes.
    QByteArrayView messageBytes(int index) const;
    // The message as it stands in the mailbox without its "From " line and the empty line ending
    // it; valid until the mailbox changes or closes.
    QByteArrayView messageText(int index) const;
    // The message as RFC 5322 text: messageText with the quoting of "From " lines undone.
    QByteArray messageContent(int index) const;
    QByteArray fromLine(int index) const;

    // Writes the mailbox without the given messages in one atomic replacement. Refuses when the
    // file changed since it was read (a writer that ignored the locks).
    bool removeMessages(const QSet<int>& indexes, QString* error);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Message boundaries: every line that begins with "From ".
    static QList<Message> scan(const QByteArray& data);
    // Writers of mailboxes quote a line that begins with "From " (or with ">"s and then "From ")
    // by one more ">"; reading takes one off again.
    static bool quotesFrom(QByteArrayView text);
    static QByteArray unquoteFrom(QByteArrayView text);
    // The date of a "From " line, as local time; invalid when there is none.
    static QDateTime fromLineDate(const QByteArray& fromLine);

private:
    bool takeDotLock(QString* error, qint64 deadline, bool required);
    void dropDotLock();
    bool takeFileLock(Access access, QString* error, qint64 deadline);
    void step(RewriteStep s) const;
    QString rewriteTarget() const;
    void removeLeftoverRewrites() const;

    QString m_path;
    int m_fd = -1;
    bool m_dotLocked = false;
    int m_lockWaitMs = DefaultLockWaitMs; // of the last open(), for its texts
    Access m_access = Access::Read;
    QByteArray m_data;
    QList<Message> m_messages;
    qint64 m_readSize = 0;
    qint64 m_readMtimeNs = 0;
    StepHook m_hook;
};
