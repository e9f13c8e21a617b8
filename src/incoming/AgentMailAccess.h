#pragma once
#include "incoming/MailAccess.h"
#include "records/RunState.h"

class Pop3Progress;

// The real mail sources: POP3 servers over the network, Outlook Express over the Maildir and
// MS Outlook over the mbox spool, where the settings of the run say they are.
class AgentMailAccess : public MailAccess
{
public:
    // progress: the window (or report) a POP3 retrieval shows; may be null.
    AgentMailAccess(const RunState& state, Pop3Progress* progress);

    ReceiveOutcome receivePop3(TMailUnitList& list, const RPOP3Host& source) override;
    ReceiveOutcome receiveMapi(TMailUnitList& list) override;
    ReceiveOutcome receiveOutlook(TMailUnitList& list) override;
    bool deletePop3(const QStringList& ids, const RPOP3Host& source) override;
    bool deleteMapi(const QStringList& ids) override;
    bool deleteOutlook(const QStringList& ids) override;

private:
    const RunState& m_state;
    Pop3Progress* m_progress;
};
