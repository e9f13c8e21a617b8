/*
 * Rebuilds the list of mail source rows so that it matches the installed agents. The agent rows
 * come first, Outlook before Outlook Express, then the remaining rows in their old order. The old
 * list is read until the end, when the rebuilt one replaces it.
 */
#include "settings/ReconcileSources.h"
#include "records/RPOP3Host.h"

namespace {

QString agentRow(const QStringList& sourceList, const QString& id, const QString& name)
{
    RPOP3Host source;
    for (const QString& line : sourceList) {
        ReadPOP3Host(line, source); // a row that does not read stays as it is
        if (source.Id == id)
            return line;
    }
    // No row carries this id, so one is made with just the id and name set.
    RPOP3Host made;
    made.Id = id;
    made.Name = name;
    return POP3HostToStr(made);
}

} // namespace

void ReconcileSources(QStringList& sourceList, MailAgentSet installed)
{
    QStringList reconciled;
    if (installed & MailAgentBit(AgentOutlook))
        reconciled.append(agentRow(sourceList, AgentIdOutlook, QStringLiteral("MS Outlook")));
    if (installed & MailAgentBit(AgentExpress))
        reconciled.append(agentRow(sourceList, AgentIdExpress, QStringLiteral("Outlook Express")));
    RPOP3Host source;
    for (const QString& line : sourceList) {
        ReadPOP3Host(line, source); // a row that does not read stays as it is
        if (source.Id != AgentIdOutlook && source.Id != AgentIdExpress && source.Id != AgentIdUndefined)
            reconciled.append(line);
    }
    sourceList = reconciled;
}
