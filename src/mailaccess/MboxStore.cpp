/*
 * Reads a local mbox mailbox whole into memory under two locks, splits it into messages by their
 * "From " lines, and deletes messages by writing a new file that replaces the old one. Opening
 * takes the dot-lock, then the fcntl lock, then reads and scans the bytes; the accessors work by
 * offset on that one buffer, so they need an open mailbox. Removal needs write access, checks that
 * the file is still as it was read, and leaves the store open on the new file with fresh offsets.
 * Closing gives up both locks and the buffer.
 */
#include "MboxStore.h"

#include "platform/EventTurns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pause between two tries for either lock; the deadline is looked at once per try, so a wait can
// overrun it by about this much.
constexpr int LockRetryMs = 100;
// The new mailbox is written beside the old one as ".<name>.quillet-XXXXXX".
constexpr char RewriteSuffix[] = ".quillet-";

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Nanoseconds, so that two changes within the same second can still be told apart when the file is
// checked before a rewrite.
qint64 mtimeNs(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped; a signal
// that interrupts it just means another try. On failure errno is still that of the write, which
// callers put into their message.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Reads exactly size bytes from the start of the file; pread leaves the descriptor's own position
// alone. A file that ends before size bytes gives 0 and counts as a failure, so a half-read
// mailbox is never scanned.
bool readAll(int fd, QByteArray& data, qint64 size)
{
    data.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data.data() + done, size_t(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// A dot-lock whose owner is gone (same machine, no such process) or that is very old was left
// behind by a crash.
bool isStaleDotLock(const QString& lockPath)
{
    // A lock that cannot be opened, perhaps because its owner has just removed it, is not called
    // stale; the caller simply tries again.
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = lock.read(32).trimmed().toLongLong(&ok);
    // Signal 0 sends nothing and just asks whether the process exists. Only ESRCH proves it gone:
    // EPERM means it runs under another user. The test for pid > 0 matters because kill() takes 0
    // and negative numbers as process groups.
    if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // Reached when the file holds no usable process number or the process seems to be alive; then
    // age alone decides.
    const QDateTime modified = QFileInfo(lockPath).lastModified();
    return modified.secsTo(QDateTime::currentDateTime()) > MboxStore::StaleDotLockSeconds;
}

// Who made a dot-lock, as its file says: " (made by process N)", or nothing when it does not say.
QString dotLockOwner(const QString& lockPath)
{
    QFile lock(lockPath);
    bool ok = false;
    const qint64 pid = lock.open(QIODevice::ReadOnly) ? lock.read(32).trimmed().toLongLong(&ok) : 0;
    return ok && pid > 0 ? QStringLiteral(" (made by process %1)").arg(pid) : QString();
}

// The fcntl lock that keeps ours out, as the system tells it: its kind and its process.
QString fcntlLockHolder(int fd, short wanted)
{
    struct flock probe
    {
    };
    // The zeroed start and length cover the whole file, as in takeFileLock, so the probe meets the
    // same conflicts as the lock that was refused.
    probe.l_type = wanted;
    probe.l_whence = SEEK_SET;
    // F_GETLK overwrites probe with a lock that stands in the way, or sets F_UNLCK when there is
    // none any more. The holder may have let go since our last try, hence the general wording.
    if (::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
        return QStringLiteral("an fcntl lock");
    const QString kind =
        probe.l_type == F_WRLCK ? QStringLiteral("an fcntl write lock") : QStringLiteral("an fcntl read lock");
    return probe.l_pid > 0 ? kind + QStringLiteral(" of process %1").arg(probe.l_pid) : kind;
}

// At most three significant digits: 1500 gives "1.5" and 30000 gives "30".
QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'g', 3);
}

} // namespace

MboxStore::MboxStore(QString path) : m_path(std::move(path)) {}

MboxStore::~MboxStore()
{
    close();
}

// Tells the hook, if one is set, how far a rewrite has come. The steps come in the order
// TempCreated, HalfWritten, TempWritten, Renamed, and a failed rewrite stops short of the later
// ones.
void MboxStore::step(RewriteStep s) const
{
    if (m_hook)
        m_hook(s);
}

// Returns true either with the lock made or, when required is false, without one where the folder
// forbids it. In the second case m_dotLocked stays false, so dropDotLock will not remove a lock
// file that belongs to someone else.
bool MboxStore::takeDotLock(QString* error, qint64 deadline, bool required)
{
    const QString lockPath = m_path + QLatin1String(".lock");
    const QFileInfo spool(m_path);
    // The lock is made under a name of our own and linked into place, which is atomic on
    // every file system, NFS included.
    const QString ownName = spool.absolutePath() + QLatin1String("/.") + spool.fileName() + QLatin1String(".lk")
                            + QString::number(::getpid());
    for (;;) {
        const int fd = ::open(encoded(ownName).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            if (!required && (errno == EACCES || errno == EPERM || errno == EROFS))
                return true; // a spool folder that allows no lock files: fcntl alone
            *error = QStringLiteral("The lock file of \"%1\" cannot be made: %2").arg(m_path, systemError(errno));
            return false;
        }
        // The process number is what isStaleDotLock and dotLockOwner read back, here or in another
        // program's wait.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        const bool written = writeAll(fd, pid.constData(), pid.size());
        ::close(fd);
        const int linked = written ? ::link(encoded(ownName).constData(), encoded(lockPath).constData()) : -1;
        struct stat info
        {
        };
        // Over NFS link() can report failure although the link was made, when the reply got lost.
        // Our own file then has two names, so a link count of 2 proves that the lock is ours. This
        // must be asked before our own name is removed.
        const bool ours = linked == 0 || (::stat(encoded(ownName).constData(), &info) == 0 && info.st_nlink == 2);
        ::unlink(encoded(ownName).constData());
        if (ours) {
            m_dotLocked = true;
            return true;
        }
        // After removing a stale lock the loop starts over at once and competes for the name again
        // through link(), rather than taking it for granted.
        if (isStaleDotLock(lockPath)) {
            ::unlink(encoded(lockPath).constData());
            continue;
        }
        if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
            *error = QStringLiteral("The mailbox \"%1\" is locked by another program: its lock file %2%3 was "
                                    "still there after %4 seconds.")
                         .arg(m_path, lockPath, dotLockOwner(lockPath), seconds(m_lockWaitMs));
            return false;
        }
        EventTurns::pause(LockRetryMs); // the windows go on repainting
    }
}

// Removes the lock file only if this store made it, so calling it again or without a lock does no
// harm.
void MboxStore::dropDotLock()
{
    if (m_dotLocked)
        ::unlink(encoded(m_path + QLatin1String(".lock")).constData());
    m_dotLocked = false;
}

// Asks for the lock without blocking and retries until the deadline, so that the program stays
// responsive. Readers share a read lock; a writer needs the file to itself.
bool MboxStore::takeFileLock(Access access, QString* error, qint64 deadline)
{
    struct flock lock
    {
    };
    lock.l_type = access == Access::Write ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(m_fd, F_SETLK, &lock) == 0)
            return true;
        // EACCES and EAGAIN both mean that another process holds a conflicting lock, depending on
        // the system; these and EINTR are worth another try. Other errors will not go away by
        // waiting.
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
            *error = QStringLiteral("The mailbox \"%1\" cannot be locked: %2").arg(m_path, systemError(errno));
            return false;
        }
        if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
            *error = QStringLiteral("The mailbox \"%1\" is locked by another program: %2 held it still after %3 "
                                    "seconds.")
                         .arg(m_path, fcntlLockHolder(m_fd, lock.l_type), seconds(m_lockWaitMs));
            return false;
        }
        EventTurns::pause(LockRetryMs); // the windows go on repainting
    }
}

// On failure nothing stays open or locked, and error, if given, says why. lockWaitMs covers both
// locks together: with 5000, a dot-lock that took 3000 ms leaves 2000 ms for the fcntl lock.
bool MboxStore::open(Access access, QString* error, int lockWaitMs)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // Reopening starts afresh: locks, descriptor and messages of an earlier open go first,
    // otherwise we would wait for our own dot-lock.
    close();
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + lockWaitMs;
    m_lockWaitMs = lockWaitMs;
    if (!QFileInfo(m_path).isFile()) {
        *error = QStringLiteral("The mailbox \"%1\" is not there.").arg(m_path);
        return false;
    }
    // A writer must have the dot-lock; a reader may go on with the fcntl lock alone where the
    // folder allows no lock file.
    if (!takeDotLock(error, deadline, access == Access::Write))
        return false;
    // Without blocking, and only a regular file: a FIFO or a device in its place must not hang
    // the check or feed it without end.
    m_fd = ::open(encoded(m_path).constData(),
                  (access == Access::Write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        *error = QStringLiteral("The mailbox \"%1\" cannot be opened: %2").arg(m_path, systemError(errno));
        close();
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("The mailbox \"%1\" is not a regular file.").arg(m_path);
        close();
        return false;
    }
    // The order counts: the size is taken again once the lock is held, because another program may
    // have added mail or removed some while we waited.
    if (!takeFileLock(access, error, deadline) || ::fstat(m_fd, &info) != 0 || !readAll(m_fd, m_data, info.st_size)) {
        if (error->isEmpty())
            *error = QStringLiteral("The mailbox \"%1\" cannot be read.").arg(m_path);
        close();
        return false;
    }
    // Left to writers, since a reader may be here without the dot-lock.
    if (access == Access::Write)
        removeLeftoverRewrites();
    m_access = access;
    // Size and time as they were when the bytes were read; removeMessages compares them to notice
    // changes by programs that ignore the locks.
    m_readSize = info.st_size;
    m_readMtimeNs = mtimeNs(info);
    m_messages = scan(m_data);
    return true;
}

// The path with links resolved, used both for rewriting and for finding leftovers, so that both
// look in the same folder. canonicalFilePath is empty when the file cannot be found; the given
// path serves then.
QString MboxStore::rewriteTarget() const
{
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    return canonical.isEmpty() ? m_path : canonical;
}

// Only a rewrite that was cut short leaves such a file, and rewrites run under the locks we
// now hold, so none of them is still being written.
void MboxStore::removeLeftoverRewrites() const
{
    const QFileInfo spool(rewriteTarget());
    const QString prefix = QLatin1Char('.') + spool.fileName() + QLatin1String(RewriteSuffix);
    const QDir folder = spool.absoluteDir();
    const QStringList leftovers =
        folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers) {
        // mkostemp replaces the six X's with six characters, so a name of any other length is not
        // one of ours.
        if (name.size() == prefix.size() + 6)
            ::unlink(encoded(folder.filePath(name)).constData());
    }
}

// May be called in any state, also twice. Views from messageBytes and messageText point into
// m_data and must not be used afterwards.
void MboxStore::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops the fcntl lock
    m_fd = -1;
    dropDotLock();
    m_data.clear();
    m_messages.clear();
}

// A message runs from its "From " line up to the next one or the end of the data. For "From
// a\n\nFrom b\n" the search hits the line end at 7, so the starts are 0 and 8 and the messages {0,
// 8} and {8, 7}. Bytes before the first "From " line belong to no message, and data without such a
// line gives an empty list.
QList<MboxStore::Message> MboxStore::scan(const QByteArray& data)
{
    QList<qint64> starts;
    if (data.startsWith("From "))
        starts.append(0);
    for (qsizetype at = data.indexOf("\nFrom "); at >= 0; at = data.indexOf("\nFrom ", at + 1))
        starts.append(at + 1);
    QList<Message> messages;
    messages.reserve(starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : data.size();
        messages.append({starts[i], end - starts[i]});
    }
    return messages;
}

// The whole entry, "From " line and closing empty line included, as a view without a copy. The
// index must be in range, as for the other accessors.
QByteArrayView MboxStore::messageBytes(int index) const
{
    const Message& m = m_messages.at(index);
    return QByteArrayView(m_data.constData() + m.offset, qsizetype(m.length));
}

QByteArray MboxStore::fromLine(int index) const
{
    const Message& m = m_messages.at(index);
    const qsizetype end = m_data.indexOf('\n', m.offset);
    // The line end found may lie beyond this message, or be missing when the file ends inside the
    // line; the message's own end is the limit then.
    const qint64 stop = end < 0 || end > m.offset + m.length ? m.offset + m.length : end;
    QByteArray line = m_data.mid(m.offset, stop - m.offset);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArrayView MboxStore::messageText(int index) const
{
    const Message& m = m_messages.at(index);
    const qsizetype end = m_data.indexOf('\n', m.offset);
    // An entry that is nothing but its "From " line has no text.
    if (end < 0 || end >= m.offset + m.length)
        return {};
    qint64 length = m.offset + m.length - end - 1;
    // The empty line that ends every entry belongs to the mailbox, not to the message.
    const char* content = m_data.constData() + end + 1;
    // Takes off one line end and keeps the one that closes the last line: "Hi\n\n" becomes "Hi\n",
    // and "Hi\r\n\r\n" becomes "Hi\r\n".
    if (length >= 2 && content[length - 1] == '\n' && content[length - 2] == '\n')
        --length;
    else if (length >= 4 && std::memcmp(content + length - 4, "\r\n\r\n", 4) == 0)
        length -= 2;
    return QByteArrayView(content, qsizetype(length));
}

QByteArray MboxStore::messageContent(int index) const
{
    return unquoteFrom(messageText(index));
}

namespace {

// Where each line of text that is ">"s and then "From " begins, in order.
template <typename Visit>
void forEachQuotedFrom(QByteArrayView text, Visit visit)
{
    // The search finds the last ">" of a run, so the inner loop walks back to the first: in
    // ">>From " the hit is at 1 and the visit at 0. The run counts only at the start of a line, so
    // "see >From " is passed over.
    for (qsizetype at = text.indexOf(QByteArrayView(">From ")); at >= 0;
         at = text.indexOf(QByteArrayView(">From "), at + 6)) {
        qsizetype start = at;
        while (start > 0 && text[start - 1] == '>')
            --start;
        if (start == 0 || text[start - 1] == '\n')
            visit(start);
    }
}

} // namespace

// Tells whether unquoteFrom would change the text, without making a copy.
bool MboxStore::quotesFrom(QByteArrayView text)
{
    bool found = false;
    forEachQuotedFrom(text, [&found](qsizetype) { found = true; });
    return found;
}

// Takes one ">" from each quoted line, so ">From x" becomes "From x" and ">>From x" becomes ">From
// x". The text between is copied in whole runs, each leaving out just the byte at start.
QByteArray MboxStore::unquoteFrom(QByteArrayView text)
{
    QByteArray plain;
    plain.reserve(text.size());
    qsizetype copied = 0;
    forEachQuotedFrom(text, [&](qsizetype start) {
        plain.append(text.sliced(copied, start - copied));
        copied = start + 1; // one ">" less
    });
    plain.append(text.sliced(copied));
    return plain;
}

// Gives local time, or an invalid date when the line holds no date in this form or an impossible
// one such as Feb 30. The zone may stand before or after the year.
QDateTime MboxStore::fromLineDate(const QByteArray& fromLine)
{
    // "From sender Tue Dec 15 03:23:55 2026", written in local time; some agents add a zone.
    static const QRegularExpression form(
        QStringLiteral("(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)\\s+(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\s+"
                       "(\\d{1,2})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s+"
                       "(?:([A-Za-z]{1,5}|[+-]\\d{4})\\s+)?(\\d{4})(?:\\s+([+-]\\d{4}|[A-Za-z]{1,5}))?"));
    static const QString months = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(fromLine));
    if (!match.hasMatch())
        return {};
    // Each month name takes three letters, so its position gives its number: "Dec" is at 33, and
    // 33 / 3 + 1 is 12.
    const QDate date(match.captured(7).toInt(), int(months.indexOf(match.captured(1))) / 3 + 1,
                     match.captured(2).toInt());
    // Seconds may be missing; the empty capture then converts to 0.
    const QTime time(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    const QString zone = match.captured(6).isEmpty() ? match.captured(8) : match.captured(6);
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        // Hours and minutes are two digits each: "+0130" gives 3600 + 1800 = 5400 seconds, "-0500"
        // gives -18000.
        const int offset = sign * (zone.mid(1, 2).toInt() * 3600 + zone.mid(3, 2).toInt() * 60);
        return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    }
    if (zone == QLatin1String("UTC") || zone == QLatin1String("GMT") || zone == QLatin1String("UT"))
        return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    // With no zone, or a named one other than UTC, GMT and UT, the time is taken as local.
    return QDateTime(date, time);
}

// Indexes are those of the current scan; ones out of range are ignored. After success the
// remaining messages are numbered anew and earlier views into the buffer are void, so a caller
// must pass all its indexes in one call or look them up again.
bool MboxStore::removeMessages(const QSet<int>& indexes, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // Nothing to remove needs no write access: a spool the user may only read is still read.
    if (indexes.isEmpty())
        return true;
    if (m_fd < 0 || !m_dotLocked || m_access != Access::Write) {
        *error = QStringLiteral("The mailbox \"%1\" is not open for writing.").arg(m_path);
        return false;
    }
    struct stat now
    {
    };
    // The new file is built from the bytes in memory, so mail added since they were read would be
    // lost by the replacement.
    if (::fstat(m_fd, &now) != 0 || now.st_size != m_readSize || mtimeNs(now) != m_readMtimeNs) {
        *error = QStringLiteral("The mailbox \"%1\" was changed by another program; nothing was deleted.").arg(m_path);
        return false;
    }

    QByteArray kept;
    kept.reserve(m_data.size());
    qint64 copied = 0;
    for (int i = 0; i < m_messages.size(); ++i) {
        if (!indexes.contains(i))
            continue;
        // Copies the stretch between the last removed message and this one. With messages {0, 8}
        // and {8, 7} and index 0 removed, this appends nothing, copied becomes 8, and the final
        // append adds the last 7 bytes.
        kept.append(m_data.constData() + copied, m_messages[i].offset - copied);
        copied = m_messages[i].offset + m_messages[i].length;
    }
    kept.append(m_data.constData() + copied, m_data.size() - copied);

    // A spool that is a link is replaced where it points to, and stays a link.
    const QFileInfo spool(rewriteTarget());
    // In the same folder as the mailbox, because rename() replaces a file atomically only within
    // one file system. mkostemp writes the final name into tempName.
    QByteArray tempName = encoded(spool.absolutePath() + QLatin1String("/.") + spool.fileName()
                                  + QLatin1String(RewriteSuffix) + QLatin1String("XXXXXX"));
    const int temp = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (temp < 0) {
        *error = QStringLiteral("The mailbox \"%1\" cannot be rewritten: %2").arg(m_path, systemError(errno));
        return false;
    }
    step(RewriteStep::TempCreated);
    auto fail = [&](const QString& what) {
        // Kept first, since close and unlink may overwrite errno before the message is made.
        const int saved = errno;
        ::close(temp);
        ::unlink(tempName.constData());
        *error =
            QStringLiteral("The mailbox \"%1\" cannot be rewritten (%2): %3").arg(m_path, what, systemError(saved));
        return false;
    };
    // The new file keeps the old one's access rights and, where allowed, its owner and group.
    if (::fchmod(temp, now.st_mode & 07777) != 0)
        return fail(QStringLiteral("access rights"));
    if (::fchown(temp, now.st_uid, now.st_gid) != 0) {
        // Not allowed for another group: keep the folder's group then.
    }
    const qint64 half = kept.size() / 2;
    if (!writeAll(temp, kept.constData(), half))
        return fail(QStringLiteral("writing"));
    step(RewriteStep::HalfWritten);
    if (!writeAll(temp, kept.constData() + half, kept.size() - half))
        return fail(QStringLiteral("writing"));
    // The bytes must be on disk before the rename; otherwise a crash could leave the mailbox's
    // name on an incomplete file.
    if (::fsync(temp) != 0)
        return fail(QStringLiteral("flushing"));
    step(RewriteStep::TempWritten);
    if (::rename(tempName.constData(), encoded(spool.absoluteFilePath()).constData()) != 0)
        return fail(QStringLiteral("replacing"));
    ::close(temp);
    step(RewriteStep::Renamed);
    // Flushing the folder makes the rename itself last through a crash. The mailbox is already
    // replaced by now, so a failure here is not reported.
    const int folder = ::open(encoded(spool.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }

    // Go on with the new file, still under both locks.
    const int fresh = ::open(encoded(m_path).constData(), O_RDWR | O_CLOEXEC);
    struct flock lock
    {
    };
    // fcntl locks belong to the file, not to its name, so the new file needs a lock of its own.
    // Meanwhile the dot-lock, which goes by name, is still held.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fresh >= 0 && ::fcntl(fresh, F_SETLK, &lock) == 0) {
        ::close(m_fd);
        m_fd = fresh;
    } else if (fresh >= 0) {
        ::close(fresh);
    }
    struct stat after
    {
    };
    ::fstat(m_fd, &after);
    m_data = kept;
    m_messages = scan(m_data);
    // Taken from the new file, so that a further removal in the same session does not mistake our
    // own rewrite for a change by another program.
    m_readSize = after.st_size;
    m_readMtimeNs = mtimeNs(after);
    return true;
}
