/*
 * Serves a mailbox as an object model: an application gives a namespace, which opens the inbox and
 * gives a folder, whose items are reached by position. The folder, its item lists and its items
 * share one OutlookInbox, which owns the open store and the parsed contents. Deletions are
 * gathered there in memory and reach the mailbox when the folder is released; after that the items
 * refuse to answer. Sending takes a separate path, in which a mail item gathers its fields and
 * passes them to HandOver.
 */
#include "OutlookAutomation.h"

#include "MailAgents.h"
#include "MboxStore.h"
#include "MimeReader.h"
#include "MailDelivery.h"
#include "Sendmail.h"

#include "records/QuilletError.h"
#include "records/TMailUnit.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>

#include <optional>
#include <vector>

// The locked mailbox behind a folder, its items and their positions.
class OutlookInbox
{
public:
    explicit OutlookInbox(const QString& path) : store(path) {}

    bool open(QString* error)
    {
        if (store.open(MboxStore::Access::Write, error)) {
            writable = true;
        } else {
            // A spool we may not write is still read, under an fcntl read lock; only a
            // deletion from it fails, for the reason kept here.
            const QFileInfo file(store.path());
            const QFileInfo folder(file.absolutePath());
            // With both file and folder writable, permission was not the obstacle, so the error of
            // the write attempt stands and no read-only attempt follows.
            if (file.isWritable() && folder.isWritable())
                return false;
            readOnlyReason = !file.isWritable()
                                 ? QStringLiteral("you may read the mailbox \"%1\" but not write it").arg(store.path())
                                 : QStringLiteral("you may read the mailbox \"%1\" but not write in its folder \"%2\"")
                                       .arg(store.path(), folder.filePath());
            if (!store.open(MboxStore::Access::Read, error))
                return false;
        }
        for (int i = 0; i < store.messages().size(); ++i)
            positions.append(i);
        contents.resize(size_t(store.messages().size()));
        return true;
    }

    // Guards each use of an item. The release is tested first, because the store is closed by
    // then.
    void checkLive(int message) const
    {
        if (released)
            throw QuilletError(QStringLiteral("The inbox of \"%1\" was already released.").arg(store.path()));
        if (deleted.contains(message))
            throw QuilletError(QStringLiteral("The item was deleted."));
    }

    // Parses a message on first use and keeps the result. The reference holds until Delete resets
    // that slot; the vector itself is not resized after open.
    const MimeContent& content(int message)
    {
        checkLive(message);
        std::optional<MimeContent>& cached = contents[size_t(message)];
        if (!cached) {
            // Read in place in the mailbox unless a quoted line must change.
            const QByteArrayView text = store.messageText(message);
            // fromRawData wraps the mailbox's bytes without copying them, so the store must stay
            // open until the parse returns.
            cached = MboxStore::quotesFrom(text) ? ReadMimeMessage(MboxStore::unquoteFrom(text))
                                                 : ReadMimeMessage(QByteArray::fromRawData(text.data(), text.size()));
        }
        return *cached;
    }

    MboxStore store;
    bool writable = false;
    QString readOnlyReason;
    bool released = false;
    // Starts as 0, 1, 2 for three messages; deleting message 0 leaves 1, 2, so position 1 then
    // means message 1. The other containers stay indexed by message and never shift.
    QList<int> positions; // the message at each position, 0-based
    QSet<int> deleted;
    std::vector<std::optional<MimeContent>> contents;
};

OutlookItem::OutlookItem(std::shared_ptr<OutlookInbox> inbox, int message)
    : m_inbox(std::move(inbox)), m_message(message)
{
}

// Needs no parse and gives 64 hex digits. Messages with identical bytes share one id.
QString OutlookItem::EntryID() const
{
    m_inbox->checkLive(m_message);
    return QString::fromLatin1(
        QCryptographicHash::hash(m_inbox->store.messageBytes(m_message), QCryptographicHash::Sha256).toHex());
}

QString OutlookItem::SenderName() const
{
    const MimeContent& content = m_inbox->content(m_message);
    return content.fromName.isEmpty() ? content.fromAddress : content.fromName;
}

QString OutlookItem::Subject() const
{
    return m_inbox->content(m_message).subject;
}

// The date header is consulted, at the cost of a parse, when the "From " line gives no valid date;
// ZeroDate() stands in when both fail.
QDateTime OutlookItem::ReceivedTime() const
{
    m_inbox->checkLive(m_message);
    const QDateTime received = MboxStore::fromLineDate(m_inbox->store.fromLine(m_message));
    if (received.isValid())
        return received;
    const QDateTime sent = m_inbox->content(m_message).date;
    return sent.isValid() ? sent : ZeroDate();
}

// Taken from the store's index, so a caller can pass over a huge message before its content is
// parsed.
qint64 OutlookItem::Size() const
{
    m_inbox->checkLive(m_message);
    return m_inbox->store.messages().at(m_message).length;
}

QString OutlookItem::Body() const
{
    return m_inbox->content(m_message).body;
}

// Changes memory alone. Later items move down one position at once, while handles already given
// out keep their message; a second Delete on the same message throws in checkLive.
void OutlookItem::Delete()
{
    m_inbox->checkLive(m_message);
    if (!m_inbox->writable)
        throw QuilletError(QStringLiteral("The message cannot be deleted: %1.").arg(m_inbox->readOnlyReason));
    m_inbox->deleted.insert(m_message);
    m_inbox->positions.removeOne(m_message);
    m_inbox->contents[size_t(m_message)].reset();
}

OutlookItems::OutlookItems(std::shared_ptr<OutlookInbox> inbox) : m_inbox(std::move(inbox)) {}

// Falls with each Delete, so a loop that deletes as it goes must take the count beforehand and
// correct its positions.
int OutlookItems::Count() const
{
    return int(m_inbox->positions.size());
}

// Turns the position into a message index now, so the item returned is unaffected when positions
// shift later.
OutlookItem OutlookItems::operator()(int i) const
{
    if (m_inbox->released)
        throw QuilletError(QStringLiteral("The inbox was already released."));
    if (i < 1 || i > m_inbox->positions.size())
        throw QuilletError(QStringLiteral("The inbox has no item at position %1.").arg(i));
    return OutlookItem(m_inbox, m_inbox->positions[i - 1]);
}

OutlookFolder::OutlookFolder(std::shared_ptr<OutlookInbox> inbox) : m_inbox(std::move(inbox)) {}

OutlookFolder::~OutlookFolder()
{
    // Items may outlive the folder through the shared inbox; the flag makes them throw instead of
    // reading a closed store. After Release this closes the store a second time.
    m_inbox->released = true;
    m_inbox->store.close();
}

OutlookItems OutlookFolder::Items() const
{
    return OutlookItems(m_inbox);
}

// A second call does nothing, even after a failed rewrite. The store is closed before the error is
// thrown, so a failure does not keep the mailbox held. A store opened for reading arrives here
// with no deletions, as Delete refuses them.
void OutlookFolder::Release()
{
    if (m_inbox->released)
        return;
    m_inbox->released = true;
    QString error;
    const bool written = m_inbox->store.removeMessages(m_inbox->deleted, &error);
    m_inbox->store.close();
    if (!written)
        throw QuilletError(error);
}

OutlookNamespace::OutlookNamespace(AgentPaths paths) : m_paths(std::move(paths)) {}

std::unique_ptr<OutlookFolder> OutlookNamespace::GetDefaultFolder(int folderType) const
{
    // Each call starts with no error, so lastError() speaks of the latest call.
    m_lastError.clear();
    if (folderType != olFolderInbox) {
        m_lastError = QStringLiteral("Only the inbox is there.");
        return nullptr;
    }
    auto inbox = std::make_shared<OutlookInbox>(m_paths.mailSpool);
    if (!inbox->open(&m_lastError))
        return nullptr;
    // The constructor is private and open to this class as a friend, which std::make_unique is
    // not.
    return std::unique_ptr<OutlookFolder>(new OutlookFolder(std::move(inbox)));
}

void OutlookAttachments::Add(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw QuilletError(QStringLiteral("The file \"%1\" cannot be attached: it cannot be read.").arg(path));
    // Just the path is kept; the check above holds for this moment, not for the time of sending.
    m_paths.append(path);
}

OutlookMailItem::OutlookMailItem(AgentPaths paths) : m_paths(std::move(paths)) {}

void OutlookMailItem::Send()
{
    if (m_sent)
        throw QuilletError(QStringLiteral("The item was already sent."));
    OutgoingMail mail;
    mail.toAddress = m_to;
    mail.subject = m_subject;
    mail.body = m_body;
    mail.attachments = m_attachments.paths();
    const SendOutcome outcome = HandOver(m_paths, mail);
    if (!outcome.sent())
        throw QuilletError(outcome.error);
    // Set after success alone, so an item whose sending failed can be sent again.
    m_sent = true;
}

OutlookApplication::OutlookApplication(AgentPaths paths) : m_paths(std::move(paths)) {}

std::unique_ptr<OutlookApplication> OutlookApplication::Create(const AgentPaths& paths)
{
    // DetectMailAgents gives a bit mask; other agents found do not matter here.
    if (!(DetectMailAgents(paths) & MailAgentBit(AgentOutlook)))
        return nullptr;
    return std::unique_ptr<OutlookApplication>(new OutlookApplication(paths));
}

std::unique_ptr<OutlookNamespace> OutlookApplication::GetNamespace(const QString& type) const
{
    // The match is exact and case-sensitive: "mapi" gives null.
    if (type != QLatin1String("MAPI"))
        return nullptr;
    return std::unique_ptr<OutlookNamespace>(new OutlookNamespace(m_paths));
}

std::unique_ptr<OutlookMailItem> OutlookApplication::CreateItem(int itemType) const
{
    if (itemType != olMailItem)
        throw QuilletError(QStringLiteral("Only mail items can be created."));
    return std::unique_ptr<OutlookMailItem>(new OutlookMailItem(m_paths));
}
