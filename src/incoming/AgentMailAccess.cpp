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

bool AgentMailAccess::sessionSettings(const RPOP3Host& source, Pop3Settings& settings, QString* error) const
{
    settings.host = source.Host;
    settings.port = source.Port;
    settings.login = source.Login;
    settings.password = source.Password;
    const bool usable = Pop3SecurityFromSettings(m_state.SettingsList, source.Id, settings.security, error);
    settings.security.caCertificates += m_extraCaCertificates;
    return usable;
}

ReceiveOutcome AgentMailAccess::receivePop3(TMailUnitList& list, const RPOP3Host& source)
{
    if (!source.PasswordProblem.isEmpty())
        return ReceiveOutcome::failed(QStringLiteral("the password cannot be read: ") + source.PasswordProblem);
    Pop3Settings settings;
    QString failure;
    if (!sessionSettings(source, settings, &failure))
        return ReceiveOutcome::failed(failure);
    const qsizetype before = list.size();
    const MailSessionResult result = ReceivePOP3Mail(list, settings, m_progress);
    // Deletion goes back to this account alone, even where another shares its host.
    for (qsizetype i = before; i < list.size(); ++i)
        list[i].Reserved1 = source.Id;
    ReceiveOutcome outcome;
    if (result.cancelled())
        outcome = ReceiveOutcome::cancelled();
    else if (!result.done())
        outcome = ReceiveOutcome::failed(result.failure, result.refusal);
    outcome.skipped = result.skipped;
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

DeleteOutcome AgentMailAccess::deletePop3(const QList<Pop3Message>& messages, const RPOP3Host& source)
{
    Pop3Settings settings;
    QString failure;
    if (!sessionSettings(source, settings, &failure))
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, failure));
    const MailSessionResult result = DeletePOP3Mail(messages, settings);
    if (result.status == MailSessionResult::Status::Failed)
        throw QuilletError(QStringLiteral("Deleting mail on %1 failed: %2").arg(source.Host, result.failure));
    DeleteOutcome outcome{result.deleted, result.stayed};
    if (!result.done()) { // refused: nothing went
        outcome.deleted = QList<bool>(messages.size(), false);
        outcome.stayed = QStringList(messages.size(), result.failure);
    }
    return outcome;
}

bool AgentMailAccess::deleteMapi(const QStringList& ids)
{
    return DeleteMapiMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}

bool AgentMailAccess::deleteOutlook(const QStringList& ids)
{
    return DeleteOutlookMail(ids, AgentPaths::fromSettings(m_state.SettingsList));
}
