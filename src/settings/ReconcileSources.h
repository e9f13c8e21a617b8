#pragma once
#include "mailaccess/MailAgents.h"
#include <QStringList>

// Brings the mail sources in line with the installed agents, in memory only: the MS Outlook
// row, then the Outlook Express row (the first of each kept, a new one made when missing),
// only for installed agents; then every POP3 source in its order. "undefined" rows go.
// installed comes from DetectMailAgents.
void ReconcileSources(QStringList& sourceList, MailAgentSet installed);
