#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "mailaccess/MailSession.h"
#include "mailaccess/Pop3Mail.h"
#include "records/TMailUnit.h"

namespace ImapPorts {
constexpr int ImplicitTls = 993;
constexpr int Plain = 143;
} // namespace ImapPorts

// TLS on connect for port 993, STARTTLS otherwise.
MailEncryption DefaultImapEncryption(int port);

// One IMAP source as a session needs it: the POP3 fields, the same protection choices, and the
// folder to check.
struct ImapSettings
{
    QString host;
    int port = 0;
    QString login;
    QString password;
    Pop3Security security;
    QString folder = QStringLiteral("INBOX");
    MailSessionLimits limits;
};

// Where a message lives on an IMAP server, as a check saw it: the folder's UIDVALIDITY and the
// message's UID. Kept in a unit's Reserved2 as "imap:<uidvalidity>:<uid>", so deletion never
// depends on a Message-ID.
struct ImapMessageKey
{
    quint32 uidValidity = 0;
    quint32 uid = 0;

    QString toString() const;
    // False for anything that is not such a key (a POP3 UIDL, an empty field).
    static bool parse(const QString& text, ImapMessageKey& key);
    bool operator==(const ImapMessageKey&) const = default;
};

// Appends one unit per message of the folder, in UID order, each with its key in Reserved2. The
// folder is opened read-only (EXAMINE) and bodies are fetched with BODY.PEEK, so a check marks
// nothing read and changes nothing. Skips, refusals, Cancel and failures as ReceivePOP3Mail.
MailSessionResult ReceiveIMAPMail(TMailUnitList& list, const ImapSettings& settings, Pop3Progress* progress = nullptr,
                                  MailSessionEnvironment environment = {});

// Deletes exactly the messages given: UID STORE \Deleted and UID EXPUNGE of those UIDs alone
// (UIDPLUS), or, without UIDPLUS, UID MOVE to the server's Trash folder; never a plain EXPUNGE.
// When the folder's UIDVALIDITY changed since the check, nothing is deleted and stayed says why.
// result.deleted and result.stayed as DeletePOP3Mail's.
MailSessionResult DeleteIMAPMail(const QList<ImapMessageKey>& messages, const ImapSettings& settings,
                                 MailSessionEnvironment environment = {});

// Moves the messages given into a junk folder: junkFolder when not empty (created if missing),
// else the server's \Junk folder (SPECIAL-USE), else "Junk" (created if missing). UID MOVE where
// offered, else UID COPY, \Deleted and UID EXPUNGE of those UIDs (UIDPLUS; without it the
// messages are copied and flagged only). result.deleted says which moved, result.stayed why
// not, result.folder the folder used.
MailSessionResult MoveIMAPMail(const QList<ImapMessageKey>& messages, const QString& junkFolder,
                               const ImapSettings& settings, MailSessionEnvironment environment = {});
