/*
 * Finds, reads, flags and deletes the messages of a Maildir that other programs may change at the
 * same moment. scan() turns the files of new/ and cur/ into entries sorted by delivery time; the
 * other calls take such an entry and keep its path current. A message is known by its unique name,
 * since the path changes with every move or flag. When a path no longer holds, locate() searches
 * for that name again, and read() and remove() retry a bounded number of times. No lock is taken,
 * so each step must cope with a file that has just gone.
 */
#include "MaildirStore.h"

#include "MailLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tuple>

namespace {

const QLatin1String InfoSeparator(":2,");

// Where a message stands in delivery order. Unique names begin with the delivery time in
// seconds, and most carry the microseconds in an "M<digits>" part of the second component.
struct DeliveryKey
{
    qint64 seconds = 0;
    qint64 micros = 0;
    QString name;

    bool operator<(const DeliveryKey& other) const
    {
        // The name decides between equal times, so the order does not depend on how the folder was
        // listed.
        return std::tie(seconds, micros, name) < std::tie(other.seconds, other.micros, other.name);
    }
};

// Reads at most 18 digits, which always fit a qint64; a longer run is cut there. Without a digit
// ok is false and the result 0.
qint64 leadingNumber(QStringView text, bool* ok)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && digits < 18)
        ++digits;
    *ok = digits > 0;
    return digits > 0 ? text.left(digits).toLongLong() : 0;
}

// For "1700000000.M1P2.host" the seconds are 1700000000, the dots are at 10 and 15, the middle is
// "M1P2", and the digits after M stop at P, giving 1 microsecond.
DeliveryKey deliveryKey(const QString& name, const QString& path)
{
    DeliveryKey key;
    key.name = name;
    bool ok = false;
    key.seconds = leadingNumber(name, &ok);
    if (!ok) {
        // Not a standard unique name: its file's modification time is the best guess.
        key.seconds = QFileInfo(path).lastModified().toSecsSinceEpoch();
        return key;
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Without a second dot the middle part runs to the end of the name.
    const qsizetype nextDot = dot < 0 ? -1 : name.indexOf(QLatin1Char('.'), dot + 1);
    if (dot >= 0) {
        const QStringView middle = QStringView(name).mid(dot + 1, nextDot < 0 ? -1 : nextDot - dot - 1);
        const qsizetype m = middle.indexOf(QLatin1Char('M'));
        if (m >= 0) {
            const qint64 micros = leadingNumber(middle.mid(m + 1), &ok);
            // An M without digits leaves micros at 0, which sorts the message first within its
            // second.
            if (ok)
                key.micros = micros;
        }
    }
    return key;
}

// The whole of a regular file of at most maxBytes; anything else (a device, a FIFO, a folder)
// is refused with its reason before a byte is read.
bool readRegularFile(int fd, qsizetype maxBytes, QByteArray& raw, QString& problem)
{
    struct stat info
    {
    };
    // The open descriptor is checked, not the path, so the file judged here is the very one read
    // below, even if it is renamed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = QStringLiteral("it is not a regular file");
        return false;
    }
    if (info.st_size > maxBytes) {
        problem = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
        return false;
    }
    // The size is fixed here: bytes appended later are not read, and the truncate below drops the
    // unused end if the file shrank.
    raw.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < raw.size()) {
        const ssize_t got = ::read(fd, raw.data() + done, size_t(raw.size() - done));
        // A signal interrupted the read before any byte came; it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = QStringLiteral("it cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (got == 0)
            break; // shortened meanwhile
        done += got;
    }
    raw.truncate(done);
    return true;
}

// Replaces an existing target in one step, so other programs see the file under the old name or
// the new one. Both must be on the same file system.
bool renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

MaildirStore::MaildirStore(QString root) : m_root(std::move(root)) {}

bool MaildirStore::isPresent() const
{
    // With an empty root the paths below would become /cur, /new and /tmp.
    if (m_root.isEmpty())
        return false;
    for (const char* sub : {"cur", "new", "tmp"}) {
        const QFileInfo info(m_root + QLatin1Char('/') + QLatin1String(sub));
        // On a folder, readable means it can be listed and executable that it can be entered;
        // scan() needs both.
        if (!info.isDir() || !info.isReadable() || !info.isExecutable())
            return false;
    }
    return true;
}

bool MaildirStore::stillPresent() const
{
    return !m_root.isEmpty() && ::access(QFile::encodeName(m_root + QLatin1String("/cur")).constData(), X_OK) == 0
           && ::access(QFile::encodeName(m_root + QLatin1String("/new")).constData(), X_OK) == 0;
}

QString MaildirStore::uniqueNameOf(const QString& fileName)
{
    // Cuts at the first colon whatever follows it, so names with other info are matched too.
    // scan() and locate() must cut alike, or a message whose flags changed would not be found
    // again.
    const qsizetype colon = fileName.indexOf(QLatin1Char(':'));
    return colon < 0 ? fileName : fileName.left(colon);
}

QString MaildirStore::seenFileName(const QString& fileName)
{
    const qsizetype info = fileName.indexOf(InfoSeparator);
    if (info < 0) {
        // A name with other (experimental) info is left as it is.
        if (fileName.contains(QLatin1Char(':')))
            return fileName;
        return fileName + InfoSeparator + QLatin1Char('S');
    }
    QString flags = fileName.mid(info + InfoSeparator.size());
    if (flags.contains(QLatin1Char('S')))
        return fileName;
    flags += QLatin1Char('S');
    // "x:2,T" becomes "x:2,TS" by the append and "x:2,ST" by the sort; "x" alone took the branch
    // above and became "x:2,S".
    std::sort(flags.begin(), flags.end());
    return fileName.left(info + InfoSeparator.size()) + flags;
}

QList<MaildirStore::Entry> MaildirStore::scan() const
{
    struct Found
    {
        DeliveryKey key;
        Entry entry;
    };
    QList<Found> found;
    for (const char* sub : {"new", "cur"}) {
        const QString folder = m_root + QLatin1Char('/') + QLatin1String(sub);
        // System also lists things such as a FIFO, which read() then refuses with a reason instead
        // of the message silently missing.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QString& name : names) {
            if (name.startsWith(QLatin1Char('.')))
                continue; // not a message: mail programs keep such files for themselves
            const QString path = folder + QLatin1Char('/') + name;
            const QString unique = uniqueNameOf(name);
            found.append({deliveryKey(unique, path), {unique, path}});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
    QList<Entry> entries;
    entries.reserve(found.size());
    for (Found& f : found)
        entries.append(std::move(f.entry));
    return entries;
}

// Tries the cheap places first: the last known path, then new/ under the bare unique name, then a
// listing of cur/. The entry's path changes only when the file is found.
bool MaildirStore::locate(Entry& entry) const
{
    if (QFileInfo::exists(entry.path))
        return true;
    const QString inNew = m_root + QLatin1String("/new/") + entry.uniqueName;
    if (QFileInfo::exists(inNew)) {
        entry.path = inNew;
        return true;
    }
    const QString cur = m_root + QLatin1String("/cur");
    // In cur/ the flags are part of the file name and may have changed, so the name cannot be
    // built and every file has to be compared.
    const QStringList names = QDir(cur).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : names) {
        if (uniqueNameOf(name) == entry.uniqueName) {
            entry.path = cur + QLatin1Char('/') + name;
            return true;
        }
    }
    return false;
}

bool MaildirStore::read(Entry& entry, QByteArray& raw, QString* problem, qsizetype maxBytes) const
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    // An empty problem together with false means the message is gone; MAPIReadMail() picks its
    // error code by this, so an old text must not remain.
    problem->clear();
    if (maxBytes <= 0)
        maxBytes = MailLimits::MaxMessageBytes;
    // Another program may move the file between our look and our open: try where it is now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without blocking: a FIFO dropped into new/ must not hang the check.
        const int fd = ::open(QFile::encodeName(entry.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            // Only a missing file is worth another look; any other error would come back the same
            // and is reported.
            if (errno != ENOENT) {
                *problem = QStringLiteral("it cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            if (!locate(entry))
                return false;
            // locate() has put the new path into the entry, and the next round opens that.
            continue;
        }
        const bool ok = readRegularFile(fd, maxBytes, raw, *problem);
        ::close(fd);
        return ok;
    }
    // The file moved away before each of the three opens; the caller gets the same answer as for a
    // message that is gone.
    return false;
}

bool MaildirStore::markSeen(Entry& entry, QString* problem) const
{
    // A message that is gone gives false and leaves problem untouched.
    if (!locate(entry))
        return false;
    const QString fileName = QFileInfo(entry.path).fileName();
    const QString target = m_root + QLatin1String("/cur/") + seenFileName(fileName);
    // The file is in cur/ already and its name needs no change, so there is nothing to rename.
    if (target == entry.path)
        return true;
    if (!renameFile(entry.path, target)) {
        if (problem)
            *problem = QStringLiteral("it cannot be moved into %1: %2")
                           .arg(m_root + QLatin1String("/cur"), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Later calls find the file at once, without listing cur/.
    entry.path = target;
    return true;
}

bool MaildirStore::remove(Entry& entry) const
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!locate(entry))
            return false;
        if (::unlink(QFile::encodeName(entry.path).constData()) == 0)
            return true;
        // ENOENT means the file was moved after locate() saw it, so it is looked for again; any
        // other error ends with false.
        if (errno != ENOENT)
            return false;
    }
    return false;
}
