#pragma once
#include "AgentPaths.h"

#include <QString>

// The local mail agents the program can read, delete and send through.
enum MailAgentKind { AgentUnknown = 0, AgentExpress = 1, AgentOutlook = 2 };

// A set of kinds: bit 1 << kind for each member (AgentExpress 2, AgentOutlook 4).
using MailAgentSet = int;

inline constexpr MailAgentSet MailAgentBit(MailAgentKind kind)
{
    return 1 << int(kind);
}

// The agent ids of the mail-source records.
QString MailAgentId(MailAgentKind kind);

// The agents whose store is there and readable: the Maildir (cur/, new/ and tmp/) stands for
// AgentExpress, the mbox spool file for AgentOutlook. AgentExpress is there too when mail is
// sent through an SMTP server: it then sends, and reads only once a Maildir is there. Never
// holds AgentUnknown: 0, 2, 4 or 6.
MailAgentSet DetectMailAgents(const AgentPaths& paths);
// The stores themselves: a Maildir with readable cur/, new/ and tmp/; a readable spool file.
bool MaildirPresent(const QString& path);
bool MailSpoolPresent(const QString& path);

// The agent named by the mailto handler's command text: the Exec line of the desktop file that
// `xdg-mime query default x-scheme-handler/mailto` names. AgentUnknown when there is none.
MailAgentKind GetDefaultMailAgent();
// The same test on a given command text (a plain search for either program's file name).
MailAgentKind GetDefaultMailAgent(const QString& commandText);

// The command text of the mailto handler; false when there is no handler or it cannot be read.
bool MailtoCommandText(QString& commandText);
