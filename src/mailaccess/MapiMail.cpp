#include "MapiMail.h"

#include "MailAgents.h"
#include "MapiLayer.h"

#include "platform/EventTurns.h"
#include "platform/LargeText.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <cstring>

namespace {

// Search flags: messages in the order received, long ids.
constexpr FLAGS SearchFlags = MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID;

struct MapiId
{
    char text[MapiMessageIdLength + 1] = {};

    bool isEmpty() const { return text[0] == '\0'; }
    QString toString() const { return QString::fromUtf8(text); }
};

bool logOn(SimpleMapi& mapi, LHANDLE& session)
{
    return mapi.MAPILogon(0, nullptr, nullptr, MAPI_USE_DEFAULT, 0, &session) == SUCCESS_SUCCESS;
}

ULONG findNext(SimpleMapi& mapi, LHANDLE session, const char* seed, MapiId& id)
{
    return mapi.MAPIFindNext(session, 0, nullptr, seed, SearchFlags, 0, id.text);
}

ULONG findFirst(SimpleMapi& mapi, LHANDLE session, MapiId& id)
{
    return findNext(mapi, session, "", id);
}

bool isExpressInstalled(const AgentPaths& paths)
{
    return DetectMailAgents(paths) & MailAgentBit(AgentExpress);
}

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// noteText is the message's note text, taken over from the layer, so that a large body is not
// held whole both as UTF-8 and as text.
TMailUnit unitFromMessage(const MapiMessage& message, QByteArray&& noteText, const MapiId& id)
{
    TMailUnit unit;
    unit.Source = QStringLiteral("msexpress");
    unit.MessageId = id.toString();
    if (const MapiRecipDesc* originator = message.lpOriginator) {
        unit.FromName = text(originator->lpszName);
        unit.FromAddress = text(originator->lpszAddress);
        if (unit.FromAddress.isEmpty())
            unit.FromAddress = unit.FromName;
    }
    unit.Subject = text(message.lpszSubject);
    unit.Date = QDateTime::currentDateTime();
    unit.Body = LargeText::fromUtf8(std::move(noteText));
    if (message.nFileCount != 0)
        unit.Attachments = QString::number(message.nFileCount);
    unit.MessageType = text(message.lpszMessageType);
    return unit;
}

// The ids to delete as the search writes them, so that comparing needs no conversion.
QList<QByteArray> encodedIds(const QStringList& ids)
{
    QList<QByteArray> encoded;
    encoded.reserve(ids.size());
    for (const QString& entry : ids)
        encoded.append(entry.toUtf8());
    return encoded;
}

// Where each id stands in the list to delete, in order, so that finding the next entry equal
// to a message is a look-up, not a comparison with every entry.
class EntryPositions
{
public:
    explicit EntryPositions(const QList<QByteArray>& entries)
    {
        for (int at = 0; at < int(entries.size()); ++at)
            m_positions[entries[at]].append(at);
    }

    // The first position after `after` whose entry equals id, -1 for none or an empty id.
    int next(const MapiId& id, int after) const
    {
        if (id.isEmpty())
            return -1;
        const auto found = m_positions.constFind(QByteArray::fromRawData(id.text, qsizetype(std::strlen(id.text))));
        if (found == m_positions.cend())
            return -1;
        const auto at = std::upper_bound(found->cbegin(), found->cend(), after);
        return at == found->cend() ? -1 : *at;
    }

private:
    QHash<QByteArray, QList<int>> m_positions;
};

// Deletes the message when it is not empty and equals entry; true when it did.
bool deleteIfListed(SimpleMapi& mapi, LHANDLE session, const MapiId& id, const QByteArray& entry)
{
    if (id.isEmpty() || entry != id.text)
        return false;
    mapi.MAPIDeleteMail(session, 0, id.text, 0, 0);
    return true;
}

} // namespace

bool ReceiveMapiMail(TMailUnitList& list, const AgentPaths& paths, QStringList* skipped, bool markSeen)
{
    // Without a Maildir there is no inbox, even where Outlook Express can send.
    if (!isExpressInstalled(paths) || !MaildirPresent(paths.maildir))
        return false;
    SimpleMapi mapi(paths);
    LHANDLE session = 0;
    if (!logOn(mapi, session))
        return false;
    MapiId id;
    int unmarked = 0;
    QString unmarkedWhy;
    ULONG found = findFirst(mapi, session, id);
    while (found == SUCCESS_SUCCESS) {
        MapiMessage* message = nullptr;
        // A message that vanished since the search found it is left out.
        if (mapi.MAPIReadMail(session, 0, id.text, MAPI_SUPPRESS_ATTACH | (markSeen ? 0 : MAPI_PEEK), 0, &message)
            == SUCCESS_SUCCESS) {
            TMailUnit unit = unitFromMessage(*message, mapi.takeNoteText(message), id);
            mapi.MAPIFreeBuffer(message);
            list.append(std::move(unit));
            if (!mapi.lastMarkProblem().isEmpty() && unmarked++ == 0)
                unmarkedWhy = mapi.lastMarkProblem();
        } else if (skipped && !mapi.lastReadProblem().isEmpty()) {
            skipped->append(
                QStringLiteral("the message %1 was skipped: %2").arg(id.toString(), mapi.lastReadProblem()));
        }
        MapiId seed = id;
        found = findNext(mapi, session, seed.text, id);
        EventTurns::turn();
    }
    mapi.MAPILogoff(session, 0, 0, 0);
    // Read all the same; said once, not for every message.
    if (skipped && unmarked > 0)
        skipped->append(QStringLiteral("%1 of the messages read could not be marked as read, so they stay new: %2")
                            .arg(unmarked)
                            .arg(unmarkedWhy));
    return true;
}

bool DeleteMapiMail(const QStringList& ids, const AgentPaths& paths)
{
    if (ids.isEmpty() || !MaildirPresent(paths.maildir))
        return false;
    SimpleMapi mapi(paths);
    LHANDLE session = 0;
    if (!logOn(mapi, session))
        return false;
    const QList<QByteArray> entries = encodedIds(ids);
    const EntryPositions positions(entries);
    // The last message that the walk compared with every entry and kept. Comparing it or any
    // kept message before it again matches nothing, so after starting again from the first
    // message the walk goes on after it instead of reading them all once more.
    MapiId lastKept;
    MapiId id;
    ULONG found = findFirst(mapi, session, id);
    while (found == SUCCESS_SUCCESS) {
        // A deleted message cannot seed the next search: start again from the first one.
        bool deleted = false;
        bool emptied = false;
        // The entries in order, each compared with the message current when its turn comes.
        for (int at = positions.next(id, -1); at >= 0; at = positions.next(id, at)) {
            mapi.MAPIDeleteMail(session, 0, id.text, 0, 0);
            deleted = true;
            emptied = findFirst(mapi, session, id) != SUCCESS_SUCCESS;
            EventTurns::turn();
        }
        if (!deleted)
            lastKept = id;
        const MapiId seed = deleted && !emptied && !lastKept.isEmpty() ? lastKept : id;
        found = findNext(mapi, session, seed.text, id);
        EventTurns::turn();
    }
    if (findFirst(mapi, session, id) == SUCCESS_SUCCESS) {
        for (const QByteArray& entry : entries) {
            if (deleteIfListed(mapi, session, id, entry))
                break;
        }
    }
    mapi.MAPILogoff(session, 0, 0, 0);
    return true;
}

bool SendMapiMail(const TMailUnitList& list, const AgentPaths& paths)
{
    if (list.isEmpty() || !isExpressInstalled(paths))
        return false;
    SimpleMapi mapi(paths);
    LHANDLE session = 0;
    if (!logOn(mapi, session))
        return false;
    bool result = true;
    for (const TMailUnit& unit : list) {
        const QByteArray subject = unit.Subject.toUtf8();
        const QByteArray noteText = unit.Body.toUtf8();
        const QByteArray fromName = unit.FromName.toUtf8(), fromAddress = unit.FromAddress.toUtf8();
        const QByteArray toName = unit.SenderName.toUtf8(), toAddress = unit.SenderAddress.toUtf8();
        const QByteArray path = unit.Attachments.toUtf8();
        const QByteArray fileName = QFileInfo(unit.Attachments).fileName().toUtf8();

        MapiRecipDesc originator{0, MAPI_ORIG, fromName.constData(), fromAddress.constData(), 0, nullptr};
        MapiRecipDesc recipient{0, MAPI_TO, toName.constData(), toAddress.constData(), 0, nullptr};
        MapiFileDesc file{0, 0, -1, path.constData(), fileName.constData(), nullptr};
        MapiMessage message;
        message.lpszSubject = subject.constData();
        message.lpszNoteText = noteText.constData();
        message.lpOriginator = &originator;
        message.nRecipCount = 1;
        message.lpRecips = &recipient;
        if (!unit.Attachments.isEmpty()) {
            message.nFileCount = 1;
            message.lpFiles = &file;
        }
        if (mapi.MAPISendMail(session, 0, &message, 0, 0) != SUCCESS_SUCCESS)
            result = false;
    }
    mapi.MAPILogoff(session, 0, 0, 0);
    return result;
}
