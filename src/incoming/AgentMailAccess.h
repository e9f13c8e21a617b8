#pragma once
#include "incoming/MailAccess.h"
#include "mailaccess/ImapMail.h"
#include "records/RunState.h"

class Pop3Progress;

// The real mail sources: POP3 and IMAP servers over the network, Outlook Express over the Maildir and
// MS Outlook over the mbox spool, where the settings of the run say they are.
class AgentMailAccess : public MailAccess
{
public:
    // progress: the window (or report) a POP3 retrieval shows; may be null. extraCaCertificates
    // are trusted beside the system's and those of the "CaFile" setting.
    AgentMailAccess(const RunState& state, Pop3Progress* progress,
                    const QList<QSslCertificate>& extraCaCertificates = {});

    ReceiveOutcome receivePop3(TMailUnitList& list, const RPOP3Host& source) override;
    ReceiveOutcome receiveMapi(TMailUnitList& list) override;
    ReceiveOutcome receiveOutlook(TMailUnitList& list) override;
    DeleteOutcome deletePop3(const QList<Pop3Message>& messages, const RPOP3Host& source) override;
    bool deleteMapi(const QStringList& ids) override;
    bool deleteOutlook(const QStringList& ids) override;
    MoveOutcome moveToJunk(const QList<Pop3Message>& messages, const RPOP3Host& source) override;

    // Off: the Maildir is only peeked at, so the user's mail program still finds its new mail
    // unread (a check nobody asked for in the window). On by default, as the window's check.
    void setMarksSeen(bool marks) { m_marksSeen = marks; }

    // An IMAP source's session settings from the record and the settings; false with the
    // reason when its security cannot be used.
    bool imapSettings(const RPOP3Host& source, ImapSettings& settings, QString* error) const;

private:
    // The source's session settings from the record and the settings; false with the reason
    // when its security cannot be used.
    bool sessionSettings(const RPOP3Host& source, Pop3Settings& settings, QString* error) const;
    ReceiveOutcome receiveImap(TMailUnitList& list, const RPOP3Host& source);
    DeleteOutcome deleteImap(const QList<Pop3Message>& messages, const RPOP3Host& source);

    const RunState& m_state;
    Pop3Progress* m_progress;
    QList<QSslCertificate> m_extraCaCertificates;
    bool m_marksSeen = true;
};
