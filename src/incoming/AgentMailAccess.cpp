#include "incoming/AgentMailAccess.h"
#include "mailaccess/AgentPaths.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "mailaccess/Pop3Mail.h"

#include "records/QuilletError.h"

AgentMailAccess::AgentMailAccess(const RunState& state, Pop3Progress* progress,
                                 const QList<QSslCertificate>& extraCaCertificates)
    : m_state(state), m_progress(progress), m_extraCaCertificates(extraCaCertificates)
{
}

bool AgentMailAccess::security(const RPOP3Host& source, Pop3Security& security, QString* error) const
{
    const bool usable = Pop3SecurityFromSettings(m_state.SettingsList, source.Id, security, error);
    security.caCertificates += m_extraCaCertificates;
    return usable;
}

ReceiveOutcome AgentMailAccess::receivePop3(TMailUnitList& list, const RPOP3Host& source)
{
    if (!source.PasswordProblem.isEmpty())
        return ReceiveOutcome::failed(QStringLiteral("the password cannot be read: ") + source.PasswordProblem);
    Pop3Security protection;
    QString failure;
    if (!security(source, protection, &failure))
        return ReceiveOutcome::failed(failure);
    CertificateRefusal refusal;
    QStringList skipped;
    ReceiveOutcome outcome;
    if (!ReceivePOP3Mail(list, source.Port, source.Host, source.Login, source.Password, m_progress, &failure,
                         protection, &refusal, &skipped)) {
        // The retrieval leaves the reason empty only when the user stopped it.
        outcome = failure.isEmpty() ? ReceiveOutcome::cancelled() : ReceiveOutcome::failed(failure, refusal);
    }
    outcome.skipped = skipped;
    return outcome;
}

namespace {

// A local store's read: the messages it skipped travel with the outcome either way.
template <typename Receive>
ReceiveOutcome receiveLocal(Receive receive, const QString& failure)
{
    QStringList skipped;
    ReceiveOutcome outcome = receive(&skipped) ? ReceiveOutcome::read() : ReceiveOutcome::failed(failure);
    outcome.skipped = skipped;
    return outcome;
}

} // namespace

ReceiveOutcome AgentMailAccess::receiveMapi(TMailUnitList& list)
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    return receiveLocal([&](QStringList* skipped) { return ReceiveMapiMail(list, paths, skipped); },
                        QStringLiteral("the Maildir %1 could not be opened").arg(paths.maildir));
}

ReceiveOutcome AgentMailAccess::receiveOutlook(TMailUnitList& list)
{
    const AgentPaths paths = AgentPaths::fromSettings(m_state.SettingsList);
    return receiveLocal([&](QStringList* skipped) { return ReceiveOutlookMail(list, paths, skipped); },
                        QStringLiteral("the mail spool %1 could not be read").arg(paths.mailSpool));
}

bool AgentMailAccess::deletePop3(const QStringList& ids, const RPOP3Host& source)
{
    Pop3Security protection;
    QString failure;
    if (!security(source, protection, &failure))
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, failure));
    return DeletePOP3Mail(ids, source.Port, source.Host, source.Login, source.Password, protection);
}

bool AgentMailAccess::deleteMapi(const QStringList& ids)
{
    return DeleteMapiMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}

bool AgentMailAccess::deleteOutlook(const QStringList& ids)
{
    return DeleteOutlookMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}
