#include "incoming/AgentMailAccess.h"
#include "mailaccess/AgentPaths.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "mailaccess/Pop3Mail.h"

AgentMailAccess::AgentMailAccess(const RunState& state, Pop3Progress* progress)
    : m_state(state), m_progress(progress)
{
}

ReceiveOutcome AgentMailAccess::receivePop3(TMailUnitList& list, const RPOP3Host& source)
{
    QString failure;
    if (ReceivePOP3Mail(list, source.Port, source.Host, source.Login, source.Password, m_progress, &failure))
        return ReceiveOutcome::read();
    // The retrieval leaves the reason empty only when the user stopped it.
    return failure.isEmpty() ? ReceiveOutcome::cancelled() : ReceiveOutcome::failed(failure);
}

ReceiveOutcome AgentMailAccess::receiveMapi(TMailUnitList& list)
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    if (ReceiveMapiMail(list, paths))
        return ReceiveOutcome::read();
    return ReceiveOutcome::failed(QStringLiteral("the Maildir %1 could not be opened").arg(paths.maildir));
}

ReceiveOutcome AgentMailAccess::receiveOutlook(TMailUnitList& list)
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    if (ReceiveOutlookMail(list, paths))
        return ReceiveOutcome::read();
    return ReceiveOutcome::failed(QStringLiteral("the mail spool %1 could not be read").arg(paths.mailSpool));
}

bool AgentMailAccess::deletePop3(const QStringList& ids, const RPOP3Host& source)
{
    return DeletePOP3Mail(ids, source.Port, source.Host, source.Login, source.Password);
}

bool AgentMailAccess::deleteMapi(const QStringList& ids)
{
    return DeleteMapiMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}

bool AgentMailAccess::deleteOutlook(const QStringList& ids)
{
    return DeleteOutlookMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}
