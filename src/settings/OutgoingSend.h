#pragma once
#include "mailaccess/AgentPaths.h"
#include "mailaccess/Pop3Security.h"
#include "records/RunState.h"
#include "records/TMailUnit.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"

#include <QString>
#include <QStringList>

class MailDelivery;
class SettingsDialogs;

// The longest any step of a send may take: a mail program that has not ended, a server that
// has not answered.
inline constexpr int SendTimeoutMs = 60 * 1000;

// How a send through the outgoing mail agent ended, message by message.
struct SendReport
{
    int total = 0;
    int notSent = 0;
    bool cancelled = false;
    QStringList sentTo; // the addresses of the messages sent, in order
    QStringList notSentTo;
    // Why messages were not sent, one line per cause, in the order met.
    QStringList reasons;
    // Why the SMTP server's certificate was refused, when it was.
    CertificateRefusal certificate = CertificateRefusal();
    QString server; // the SMTP server, as named in the texts

    bool allSent() const { return notSent == 0 && !cancelled; }
};

// Composes every unit through the agent named by agentId ("msexpress": SendMapiMail,
// "msoutlook": SendOutlookMail), one call per unit so that each message's fate is known, then
// sends them by the route the settings name (the sendmail program or an SMTP server) through
// delivery, whose cancel() ends it. Nothing is sent when the agent is not installed, the id
// names neither agent or the route cannot be used as set up.
SendReport SendThroughAgent(const TMailUnitList& units, const QString& agentId, const QStringList& settings,
                            MailDelivery& delivery, int timeoutMs = SendTimeoutMs);

// Sends as SendThroughAgent with the main window's commands held and a waiting window whose
// Cancel stops the send; then says "info" sentText, or "mistake" what was sent and what was not.
// When only its trust stopped the SMTP server's certificate, offers to trust exactly it for
// sending (kept in generalset.vdb, reloaded first).
void SendAndReport(Screen& screen, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, const TMailUnitList& units,
                   const QString& agentId, RunState& state, const QString& sentText, int timeoutMs = SendTimeoutMs);

namespace SendTexts {
QString trustCertificate(const QString& server, const CertificateRefusal& refusal);
QString certificateTrusted(const QString& server);
} // namespace SendTexts

// The "mistake" text for a send that was not complete: how many of how many, and why.
QString NotSentText(const SendReport& report);

// Text without the blanks and control characters at its ends (line breaks included).
QString TrimBlanks(const QString& text);
