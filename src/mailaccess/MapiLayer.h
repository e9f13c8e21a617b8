#pragma once
// A small Simple MAPI over the user's Maildir. The calls keep their classic shapes, flags and
// result codes so that code written against Simple MAPI runs on it unchanged; texts are UTF-8.
#include "AgentPaths.h"
#include "MaildirStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdint>
#include <map>
#include <memory>

using ULONG = std::uint32_t;
using FLAGS = std::uint32_t;
using LHANDLE = std::uintptr_t;

// Result codes. Every call gives MAPI_E_NOT_AVAILABLE when the Maildir is not there.
inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_E_NOT_AVAILABLE = 1;
inline constexpr ULONG MAPI_E_FAILURE = 2;
inline constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
inline constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
inline constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
inline constexpr ULONG MAPI_E_NO_MESSAGES = 16;
inline constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
inline constexpr ULONG MAPI_E_INVALID_SESSION = 19;

// Flags.
inline constexpr FLAGS MAPI_USE_DEFAULT = 0x40;
inline constexpr FLAGS MAPI_PEEK = 0x80;
inline constexpr FLAGS MAPI_GUARANTEE_FIFO = 0x100;
inline constexpr FLAGS MAPI_SUPPRESS_ATTACH = 0x800;
inline constexpr FLAGS MAPI_LONG_MSGID = 0x4000;
inline constexpr FLAGS MAPI_UNREAD = 0x1;

// Recipient classes.
inline constexpr ULONG MAPI_ORIG = 0;
inline constexpr ULONG MAPI_TO = 1;

// A message id is at most this many bytes; id buffers hold one more for the end mark.
inline constexpr int MapiMessageIdLength = 512;

struct MapiRecipDesc
{
    ULONG ulReserved = 0;
    ULONG ulRecipClass = 0;
    const char* lpszName = nullptr;
    const char* lpszAddress = nullptr;
    ULONG ulEIDSize = 0;
    void* lpEntryID = nullptr;
};

struct MapiFileDesc
{
    ULONG ulReserved = 0;
    FLAGS flFlags = 0;
    std::int32_t nPosition = -1;
    const char* lpszPathName = nullptr;
    const char* lpszFileName = nullptr;
    void* lpFileType = nullptr;
};

struct MapiMessage
{
    ULONG ulReserved = 0;
    const char* lpszSubject = nullptr;
    const char* lpszNoteText = nullptr;
    const char* lpszMessageType = nullptr;
    const char* lpszDateReceived = nullptr; // "YYYY/MM/DD HH:MM"
    const char* lpszConversationID = nullptr;
    FLAGS flFlags = 0;
    MapiRecipDesc* lpOriginator = nullptr;
    ULONG nRecipCount = 0;
    MapiRecipDesc* lpRecips = nullptr;
    ULONG nFileCount = 0;
    MapiFileDesc* lpFiles = nullptr;
};

// The library: one per store. Sessions see the messages that were there at logon, in delivery
// order; reading marks a message seen unless MAPI_PEEK is given; attachments are never written
// to files (MAPI_SUPPRESS_ATTACH or not). Sending hands the message to the sendmail program.
class SimpleMapi
{
public:
    explicit SimpleMapi(AgentPaths paths);
    ~SimpleMapi();
    SimpleMapi(const SimpleMapi&) = delete;
    SimpleMapi& operator=(const SimpleMapi&) = delete;

    ULONG MAPILogon(LHANDLE ulUIParam, const char* lpszProfileName, const char* lpszPassword, FLAGS flFlags,
                    ULONG ulReserved, LHANDLE* lplhSession);
    // Writes the id of the message after lpszSeedMessageID (the first one for an empty seed)
    // into lpszMessageID, a buffer of MapiMessageIdLength + 1 bytes.
    ULONG MAPIFindNext(LHANDLE lhSession, LHANDLE ulUIParam, const char* lpszMessageType, const char* lpszSeedMessageID,
                       FLAGS flFlags, ULONG ulReserved, char* lpszMessageID);
    // The message comes in a buffer that the caller gives back with MAPIFreeBuffer.
    ULONG MAPIReadMail(LHANDLE lhSession, LHANDLE ulUIParam, const char* lpszMessageID, FLAGS flFlags, ULONG ulReserved,
                       MapiMessage** lppMessage);
    ULONG MAPIDeleteMail(LHANDLE lhSession, LHANDLE ulUIParam, const char* lpszMessageID, FLAGS flFlags,
                         ULONG ulReserved);
    ULONG MAPISendMail(LHANDLE lhSession, LHANDLE ulUIParam, const MapiMessage* lpMessage, FLAGS flFlags,
                       ULONG ulReserved);
    ULONG MAPIFreeBuffer(void* pv);
    // Hands the note text of a message from MAPIReadMail over to the caller, who then owns its
    // bytes and may convert them without a second copy; the message's note text becomes empty.
    QByteArray takeNoteText(MapiMessage* message);
    ULONG MAPILogoff(LHANDLE lhSession, LHANDLE ulUIParam, FLAGS flFlags, ULONG ulReserved);

    // Why the last MAPIReadMail found a message it would not read (no regular file, too large,
    // unreadable); empty when it read it or the message was gone.
    QString lastReadProblem() const { return m_readProblem; }
    // Why the last MAPIReadMail read a message but could not mark it as read; empty when it did.
    QString lastMarkProblem() const { return m_markProblem; }

    // Buffers handed out and not yet freed.
    int outstandingBuffers() const { return int(m_buffers.size()); }

private:
    struct Session;
    struct ReadBuffer;

    Session* session(LHANDLE handle) const;
    // The store is there and the handle names a session.
    ULONG open(LHANDLE handle, Session*& s) const;

    AgentPaths m_paths;
    MaildirStore m_store;
    LHANDLE m_nextHandle = 1;
    std::map<LHANDLE, std::unique_ptr<Session>> m_sessions;
    std::map<const void*, std::unique_ptr<ReadBuffer>> m_buffers;
    QString m_readProblem;
    QString m_markProblem;
};
