#pragma once
#include "mailaccess/AgentPaths.h"
#include "records/TMailUnit.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"

#include <QString>
#include <QStringList>

// How a send through the outgoing mail agent ended, message by message.
struct SendReport
{
    int total = 0;
    int notSent = 0;
    // Why messages were not sent, one line per cause, in the order met.
    QStringList reasons;

    bool allSent() const { return notSent == 0; }
};

// Sends every unit through the agent named by agentId ("msexpress": SendMapiMail,
// "msoutlook": SendOutlookMail), one call per unit so that each message's fate is known: one
// that fails does not stop the others. Nothing is sent when the agent is not installed or the
// id names neither agent.
SendReport SendThroughAgent(const TMailUnitList& units, const QString& agentId, const AgentPaths& paths);

// Sends as SendThroughAgent with the main window's commands held, as the mail program is waited
// for with the event loop turning; then says "info" sentText, or "mistake" what was not sent.
void SendAndReport(Screen& screen, UserDialogs& dialogs, const TMailUnitList& units, const QString& agentId,
                   const AgentPaths& paths, const QString& sentText);

// The "mistake" text for a send that was not complete: how many of how many, and why.
QString NotSentText(const SendReport& report);

// Text without the blanks and control characters at its ends (line breaks included).
QString TrimBlanks(const QString& text);
