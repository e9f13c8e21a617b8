#include "settings/OutgoingSend.h"

#include "mailaccess/MailAgents.h"
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "records/QuilletError.h"
#include "records/RPOP3Host.h"

namespace {

// At most this many failed recipients are named, so that the message box stays readable.
constexpr int MaxNamedRecipients = 5;

QString agentName(const QString& agentId)
{
    return agentId == AgentIdOutlook ? QStringLiteral("MS Outlook") : QStringLiteral("Outlook Express");
}

bool isInstalled(const QString& agentId, const AgentPaths& paths)
{
    const MailAgentKind kind = agentId == AgentIdOutlook ? AgentOutlook : AgentExpress;
    return DetectMailAgents(paths) & MailAgentBit(kind);
}

SendReport nothingSent(int total, const QString& reason)
{
    return SendReport{total, total, {reason}};
}

void addFailure(QList<QPair<QString, QStringList>>& failures, const QString& reason, const QString& recipient)
{
    for (auto& [known, recipients] : failures) {
        if (known == reason) {
            recipients.append(recipient);
            return;
        }
    }
    failures.append({reason, {recipient}});
}

// "<agent> did not send the message to a@x, b@y and 3 more: <detail>."
QString failureLine(const QString& agentId, const QString& detail, const QStringList& recipients)
{
    QStringList named = recipients.mid(0, MaxNamedRecipients);
    for (QString& recipient : named)
        if (recipient.isEmpty())
            recipient = QStringLiteral("(no address)");
    QString line = QStringLiteral("%1 did not send the message to %2")
                       .arg(agentName(agentId), named.join(QStringLiteral(", ")));
    if (recipients.size() > MaxNamedRecipients)
        line += QStringLiteral(" and %1 more").arg(recipients.size() - MaxNamedRecipients);
    if (!detail.isEmpty())
        line += QStringLiteral(": ") + detail;
    return line.endsWith(u'.') ? line : line + u'.';
}

} // namespace

SendReport SendThroughAgent(const TMailUnitList& units, const QString& agentId, const AgentPaths& paths)
{
    const int total = int(units.size());
    if (agentId != AgentIdExpress && agentId != AgentIdOutlook)
        return nothingSent(total, QStringLiteral("The mail agent for outgoing messages, \"%1\", is neither "
                                                 "Outlook Express nor MS Outlook. Choose one under Mailing agents.")
                                      .arg(agentId));
    if (!isInstalled(agentId, paths))
        return nothingSent(total, QStringLiteral("The mail agent for outgoing messages, %1, is not installed.")
                                      .arg(agentName(agentId)));

    // Failed recipients grouped by the agent's reason (none when the send only returned false).
    QList<QPair<QString, QStringList>> failures;
    for (const TMailUnit& unit : units) {
        try {
            const bool sent = agentId == AgentIdExpress ? SendMapiMail({unit}, paths) : SendOutlookMail({unit}, paths);
            if (!sent)
                addFailure(failures, QString(), unit.SenderAddress);
        } catch (const QuilletError& error) {
            addFailure(failures, error.message(), unit.SenderAddress);
        }
    }
    SendReport report{total, 0, {}};
    for (const auto& [reason, recipients] : failures) {
        report.notSent += int(recipients.size());
        report.reasons.append(failureLine(agentId, reason, recipients));
    }
    return report;
}

void SendAndReport(Screen& screen, UserDialogs& dialogs, const TMailUnitList& units, const QString& agentId,
                   const AgentPaths& paths, const QString& sentText)
{
    SendReport report;
    {
        CommandHold hold(screen);
        report = SendThroughAgent(units, agentId, paths);
    }
    if (report.allSent())
        dialogs.inform(sentText);
    else
        dialogs.refuse(NotSentText(report));
}

QString NotSentText(const SendReport& report)
{
    QString text = QStringLiteral("%1 of %2 messages could not be sent.").arg(report.notSent).arg(report.total);
    for (const QString& reason : report.reasons)
        text += u'\n' + reason;
    return text;
}

QString TrimBlanks(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] <= u' ')
        ++start;
    while (end > start && text[end - 1] <= u' ')
        --end;
    return text.sliced(start, end - start);
}
