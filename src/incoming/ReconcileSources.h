#pragma once
#include <QStringList>

// Which mail agents are installed, as bits: 1 << 1 Outlook Express, 1 << 2 MS Outlook.
using MailAgentSet = int;
inline constexpr MailAgentSet InstalledExpress = 1 << 1;
inline constexpr MailAgentSet InstalledOutlook = 1 << 2;

// Brings the mail sources in line with the installed agents, in memory only: the MS Outlook
// row, then the Outlook Express row (the first of each kept, a new one made when missing),
// only for installed agents; then every POP3 source in its order. "undefined" rows go.
void ReconcileSources(QStringList& sourceList, MailAgentSet installed);
