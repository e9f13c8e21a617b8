/*
 * Answers Simple MAPI calls from a Maildir and hands outgoing mail to HandOver(). MAPILogon()
 * takes a snapshot of the messages; MAPIFindNext() walks it by message id, and reading and
 * deleting look the id up in the same list. Each message read lives in a buffer of its own, which
 * the caller returns through MAPIFreeBuffer(). Sessions and buffers are kept in separate maps, so
 * a buffer outlasts the session it was read in. Without a Maildir, a logon can still succeed for
 * sending alone if there is an SMTP route.
 */
#include "MapiLayer.h"

#include "MimeReader.h"
#include "MailDelivery.h"
#include "Sendmail.h"
#include "platform/LargeText.h"

#include <cstring>
#include <vector>

struct SimpleMapi::Session
{
    struct Slot
    {
        MaildirStore::Entry entry;
        QByteArray id;
        // Deleted slots stay in the list, because byId holds positions and a removal would shift
        // those behind it.
        bool deleted = false;
    };
    std::vector<Slot> items;
    QHash<QByteArray, int> byId;
    bool sendOnly = false; // no Maildir: it only sends

    // The slot of a live message with this id; -1 when there is none.
    int find(const char* id) const
    {
        if (!id || !*id)
            return -1;
        // A deleted message is treated exactly like an unknown id.
        const int at = byId.value(QByteArray(id), -1);
        return at >= 0 && !items[size_t(at)].deleted ? at : -1;
    }
};

// Everything one read message points to lives here until MAPIFreeBuffer.
struct SimpleMapi::ReadBuffer
{
    MapiMessage message;
    MapiRecipDesc originator;
    std::vector<MapiFileDesc> files;
    // These arrays own the text that message and originator point into, so they must not be
    // changed without setting the pointers again.
    QByteArray subject, noteText, dateReceived, originatorName, originatorAddress;
};

namespace {

const char* textOrNull(const QByteArray& text)
{
    // An array that was never filled gives a null pointer, an empty but set one gives "".
    return text.isNull() ? nullptr : text.constData();
}

bool isSeen(const QString& path)
{
    const qsizetype info = path.lastIndexOf(QLatin1String(":2,"));
    // The search for S starts at the separator, so an S in a folder or in the unique name does not
    // count as the flag.
    return info >= 0 && path.indexOf(QLatin1Char('S'), info) >= 0;
}

} // namespace

// The store reads m_paths, since the parameter has been moved from; m_paths must therefore be
// declared before m_store.
SimpleMapi::SimpleMapi(AgentPaths paths) : m_paths(std::move(paths)), m_store(m_paths.maildir) {}

// Defined here because Session and ReadBuffer are complete types only in this file, and destroying
// the maps needs them complete.
SimpleMapi::~SimpleMapi() = default;

SimpleMapi::Session* SimpleMapi::session(LHANDLE handle) const
{
    const auto found = m_sessions.find(handle);
    return found == m_sessions.end() ? nullptr : found->second.get();
}

ULONG SimpleMapi::open(LHANDLE handle, Session*& s) const
{
    // The Maildir is checked before the handle, so when it is gone even a valid session gets
    // MAPI_E_NOT_AVAILABLE. On failure s must not be used.
    if (!m_store.stillPresent())
        return MAPI_E_NOT_AVAILABLE;
    s = session(handle);
    return s ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

ULONG SimpleMapi::MAPILogon(LHANDLE, const char*, const char*, FLAGS, ULONG, LHANDLE* lplhSession)
{
    // Without a Maildir, a session only sends: mail leaves by the SMTP server.
    const bool sendOnly = !m_store.isPresent();
    if (sendOnly && !m_paths.smtpRoute)
        return MAPI_E_NOT_AVAILABLE;
    if (!lplhSession)
        return MAPI_E_FAILURE;
    auto opened = std::make_unique<Session>();
    if (sendOnly) {
        opened->sendOnly = true;
        const LHANDLE handle = m_nextHandle++;
        m_sessions.emplace(handle, std::move(opened));
        *lplhSession = handle;
        return SUCCESS_SUCCESS;
    }
    // Mail delivered after this point is not seen in this session; it takes a new logon.
    const QList<MaildirStore::Entry> entries = m_store.scan();
    opened->items.reserve(size_t(entries.size()));
    for (const MaildirStore::Entry& entry : entries) {
        QByteArray id = entry.uniqueName.toUtf8();
        // An id that does not fit the id buffer could not be found again.
        if (id.size() > MapiMessageIdLength || opened->byId.contains(id))
            continue;
        // The position is the size before push_back, and the id is copied here before the next
        // line moves it away. Swapping the two lines would break both.
        opened->byId.insert(id, int(opened->items.size()));
        opened->items.push_back({entry, std::move(id), false});
    }
    const LHANDLE handle = m_nextHandle++;
    m_sessions.emplace(handle, std::move(opened));
    *lplhSession = handle;
    return SUCCESS_SUCCESS;
}

ULONG SimpleMapi::MAPIFindNext(LHANDLE lhSession, LHANDLE, const char*, const char* lpszSeedMessageID, FLAGS, ULONG,
                               char* lpszMessageID)
{
    Session* s = nullptr;
    if (const ULONG status = open(lhSession, s))
        return status;
    if (!lpszMessageID)
        return MAPI_E_FAILURE;
    size_t next = 0;
    if (lpszSeedMessageID && *lpszSeedMessageID) {
        // A deleted seed is refused, so a caller that deletes while walking must fetch the
        // following id before it deletes the current one.
        const int seed = s->find(lpszSeedMessageID);
        if (seed < 0)
            return MAPI_E_INVALID_MESSAGE;
        next = size_t(seed) + 1;
    }
    // With A, B (deleted) and C, the seed A gives next = 1, which is skipped, and C at 2 is
    // returned.
    while (next < s->items.size() && s->items[next].deleted)
        ++next;
    if (next >= s->items.size())
        return MAPI_E_NO_MESSAGES;
    const QByteArray& id = s->items[next].id;
    // The caller's buffer needs room for MapiMessageIdLength bytes and the closing zero;
    // MAPILogon() left out longer ids.
    std::memcpy(lpszMessageID, id.constData(), size_t(id.size()));
    lpszMessageID[id.size()] = '\0';
    return SUCCESS_SUCCESS;
}

ULONG SimpleMapi::MAPIReadMail(LHANDLE lhSession, LHANDLE, const char* lpszMessageID, FLAGS flFlags, ULONG,
                               MapiMessage** lppMessage)
{
    // Both texts are cleared before the first return, so they tell of this call and not of an
    // earlier one.
    m_readProblem.clear();
    m_markProblem.clear();
    Session* s = nullptr;
    if (const ULONG status = open(lhSession, s))
        return status;
    const int at = s->find(lpszMessageID);
    if (at < 0 || !lppMessage)
        return MAPI_E_INVALID_MESSAGE;
    // A reference into the slot: when the store follows a moved file, the session remembers the
    // new path.
    MaildirStore::Entry& entry = s->items[size_t(at)].entry;
    QByteArray raw;
    if (!m_store.read(entry, raw, &m_readProblem))
        return m_readProblem.isEmpty() ? MAPI_E_INVALID_MESSAGE : MAPI_E_FAILURE;
    // Taken after read(), which may have corrected the path, and before markSeen(), which adds the
    // S: the caller is told how the message stood before this call.
    const bool wasSeen = isSeen(entry.path);
    MimeContent content = ReadMimeMessage(std::move(raw));

    auto buffer = std::make_unique<ReadBuffer>();
    buffer->subject = content.subject.toUtf8();
    buffer->noteText = LargeText::toUtf8(std::move(content.body)); // the text goes as it is encoded
    if (content.date.isValid())
        buffer->dateReceived = content.date.toString(QStringLiteral("yyyy/MM/dd HH:mm")).toUtf8();
    // The pointers below are set only once the arrays are filled, as filling them later could move
    // their text.
    MapiMessage& message = buffer->message;
    message.lpszSubject = buffer->subject.constData();
    message.lpszNoteText = buffer->noteText.constData();
    message.lpszDateReceived = textOrNull(buffer->dateReceived);
    message.flFlags = wasSeen ? 0 : MAPI_UNREAD;
    const QString& originatorName = content.fromName;
    if (!content.fromAddress.isEmpty() || !originatorName.isEmpty()) {
        buffer->originatorName = originatorName.toUtf8();
        buffer->originatorAddress = content.fromAddress.toUtf8();
        buffer->originator.ulRecipClass = MAPI_ORIG;
        buffer->originator.lpszName = textOrNull(buffer->originatorName);
        buffer->originator.lpszAddress = textOrNull(buffer->originatorAddress);
        message.lpOriginator = &buffer->originator;
    }
    // Attachments are described but never written out.
    buffer->files.resize(size_t(content.attachmentCount));
    message.nFileCount = ULONG(content.attachmentCount);
    // The entries carry no paths; what counts is their number. With no attachments the pointer is
    // null.
    message.lpFiles = buffer->files.empty() ? nullptr : buffer->files.data();

    // Failing to set the flag does not fail the read: the message is still returned and the reason
    // stays in m_markProblem.
    if (!(flFlags & MAPI_PEEK))
        m_store.markSeen(entry, &m_markProblem);
    *lppMessage = &message;
    // The key is the address handed to the caller. Moving the unique_ptr does not move the buffer
    // itself, so that address and the pointers inside stay valid.
    m_buffers.emplace(&message, std::move(buffer));
    return SUCCESS_SUCCESS;
}

ULONG SimpleMapi::MAPIDeleteMail(LHANDLE lhSession, LHANDLE, const char* lpszMessageID, FLAGS, ULONG)
{
    Session* s = nullptr;
    if (const ULONG status = open(lhSession, s))
        return status;
    const int at = s->find(lpszMessageID);
    if (at < 0)
        return MAPI_E_INVALID_MESSAGE;
    Session::Slot& slot = s->items[size_t(at)];
    const bool removed = m_store.remove(slot.entry);
    // Gone either way: a file that vanished was deleted by someone else.
    slot.deleted = true;
    return removed ? SUCCESS_SUCCESS : MAPI_E_INVALID_MESSAGE;
}

ULONG SimpleMapi::MAPISendMail(LHANDLE lhSession, LHANDLE, const MapiMessage* lpMessage, FLAGS, ULONG)
{
    // A session without a Maildir sends all the same; one with a Maildir that went fails.
    Session* s = session(lhSession);
    // An unknown handle goes through open() too, which picks the error code; only a send-only
    // session skips the Maildir check.
    if (!s || !s->sendOnly) {
        if (const ULONG status = open(lhSession, s))
            return status;
    }
    if (!lpMessage)
        return MAPI_E_FAILURE;
    OutgoingMail mail;
    // fromUtf8() turns a null pointer into an empty string, so fields the caller left out need no
    // check.
    mail.subject = QString::fromUtf8(lpMessage->lpszSubject);
    mail.body = QString::fromUtf8(lpMessage->lpszNoteText);
    if (const MapiRecipDesc* from = lpMessage->lpOriginator) {
        mail.fromName = QString::fromUtf8(from->lpszName);
        mail.fromAddress = QString::fromUtf8(from->lpszAddress);
    }
    int recipients = 0;
    for (ULONG i = 0; i < lpMessage->nRecipCount; ++i) {
        const MapiRecipDesc& recip = lpMessage->lpRecips[i];
        if (recip.ulRecipClass != MAPI_TO)
            continue;
        mail.toName = QString::fromUtf8(recip.lpszName);
        mail.toAddress = QString::fromUtf8(recip.lpszAddress);
        ++recipients;
    }
    // Exactly one MAPI_TO recipient is accepted, and other classes do not count. With two, the
    // loop would have kept only the last, so the mail is refused before anything is handed over.
    if (recipients != 1)
        return MAPI_E_UNKNOWN_RECIPIENT;
    for (ULONG i = 0; i < lpMessage->nFileCount; ++i)
        mail.attachments.append(QString::fromUtf8(lpMessage->lpFiles[i].lpszPathName));

    switch (HandOver(m_paths, mail).status) {
    case SendOutcome::Sent:
        return SUCCESS_SUCCESS;
    case SendOutcome::BadAddress:
        return MAPI_E_UNKNOWN_RECIPIENT;
    case SendOutcome::MissingAttachment:
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    case SendOutcome::Failed:
        break;
    }
    return MAPI_E_FAILURE;
}

ULONG SimpleMapi::MAPIFreeBuffer(void* pv)
{
    // Erasing frees the message with all its texts. A null pointer, a foreign one or a second free
    // is not in the map and gives MAPI_E_FAILURE.
    return m_buffers.erase(pv) == 1 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

// Moves the text out instead of copying it, which matters for a large message. The text then
// belongs to the caller and outlives MAPIFreeBuffer(), which is still needed for the rest.
QByteArray SimpleMapi::takeNoteText(MapiMessage* message)
{
    const auto buffer = m_buffers.find(message);
    if (buffer == m_buffers.end())
        return {};
    QByteArray text = std::move(buffer->second->noteText);
    buffer->second->noteText = QByteArray();
    // The old pointer would refer to text the caller now owns; it is set to an empty string
    // instead.
    message->lpszNoteText = buffer->second->noteText.constData();
    return text;
}

ULONG SimpleMapi::MAPILogoff(LHANDLE lhSession, LHANDLE, FLAGS, ULONG)
{
    // The session is dropped before the Maildir is checked, so it has ended even when
    // MAPI_E_NOT_AVAILABLE is returned.
    const bool known = m_sessions.erase(lhSession) == 1;
    if (!m_store.stillPresent())
        return MAPI_E_NOT_AVAILABLE;
    return known ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}
