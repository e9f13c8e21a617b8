#pragma once
#include "mailaccess/MailSession.h"
#include "mailaccess/Pop3Mail.h"
#include "records/RPOP3Host.h"
#include "records/TMailUnit.h"
#include <QString>
#include <QStringList>

// How a receive call ended. A user's Cancel is not a failure: nothing is reported for it.
struct ReceiveOutcome
{
    enum Status { Read, Failed, Cancelled };
    Status status = Read;
    QString reason;                 // why a Failed source could not be read, for the user
    CertificateRefusal certificate; // when the server's certificate was refused
    QStringList skipped;            // messages left out (too large, not a file), each with its reason

    static ReceiveOutcome read() { return {}; }
    static ReceiveOutcome failed(const QString& why, const CertificateRefusal& certificate = CertificateRefusal())
    {
        return {Failed, why, certificate, {}};
    }
    static ReceiveOutcome cancelled() { return {Cancelled, {}, CertificateRefusal(), {}}; }
};

// What a deletion at one POP3 source did: per message asked for, whether it went, and why the
// others stayed.
struct DeleteOutcome
{
    QList<bool> deleted;
    QStringList stayed;
};

// What a move to the Junk folder of one IMAP source did: per message asked for, whether it
// moved, why the others stayed, and the folder they went to.
struct MoveOutcome
{
    QList<bool> moved;
    QStringList stayed;
    QString folder;
};

// The mail sources as the incoming commands see them. Each receive appends what it read to
// list (also before a failure), server units (POP3 and IMAP alike) carrying their source's id
// in Reserved1; each delete may throw QuilletError when it cannot finish. A server source is
// read over the protocol its settings name; for IMAP, a message's uidl is its key
// ("imap:<uidvalidity>:<uid>", the unit's Reserved2).
class MailAccess
{
public:
    virtual ~MailAccess() = default;
    virtual ReceiveOutcome receivePop3(TMailUnitList& list, const RPOP3Host& source) = 0;
    virtual ReceiveOutcome receiveMapi(TMailUnitList& list) = 0;
    virtual ReceiveOutcome receiveOutlook(TMailUnitList& list) = 0;
    virtual DeleteOutcome deletePop3(const QList<Pop3Message>& messages, const RPOP3Host& source) = 0;
    virtual bool deleteMapi(const QStringList& ids) = 0;
    virtual bool deleteOutlook(const QStringList& ids) = 0;
    // Moves the messages of an IMAP source into its Junk folder; nothing is deleted. A failure
    // leaves every message with the reason rather than throwing.
    virtual MoveOutcome moveToJunk(const QList<Pop3Message>& messages, const RPOP3Host& source) = 0;
};
