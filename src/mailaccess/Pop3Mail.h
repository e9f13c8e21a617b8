#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "mailaccess/MailSession.h"
#include "records/TMailUnit.h"

// What the retrieval shows while it works; TProgressForm implements it, tests script it.
class Pop3Progress
{
public:
    virtual ~Pop3Progress() = default;
    virtual void showProgress() = 0; // before the first message; clears a pending cancel request
    virtual void SetProgress(int percent, const QString& label, const QString& title) = 0;
    virtual bool CancelRequested() const = 0;
    virtual void hideProgress() = 0;
};

// Appends one unit per message of the mailbox, in message order, each with the server's unique
// id (UIDL) in Reserved2 where the server has one. A message over the size or line limit, or one
// the server refuses to send, is skipped (its number and reason in skipped) and the rest are
// read. Refused (nothing shown, nothing sent) when the settings lack a port, host, login or
// password; Cancelled when the progress window's Cancel was pressed; Failed with the reason
// (and the certificate refusal, when that was it). The units read before the end stay in the
// list. The session is protected as settings.security says (by default: TLS at once on port
// 995, STLS on other ports, plain only with a server on this machine that offers no STLS); the
// certificate is always verified. The progress window's Cancel is the session's Cancel unless
// environment brings its own.
MailSessionResult ReceivePOP3Mail(TMailUnitList& list, const Pop3Settings& settings, Pop3Progress* progress = nullptr,
                                  MailSessionEnvironment environment = {});

// One message to delete, as the check saw it.
struct Pop3Message
{
    QString messageId; // the Message-ID header's value; empty when it had none
    QString uidl;      // the server's unique id; empty when the server gave none
};

// Deletes exactly the messages given. A message with a unique id is deleted when the message
// under that id still carries the same Message-ID; one without is deleted only when its
// Message-ID is not empty and occurs once in the mailbox. result.deleted says which went and
// result.stayed why the others did not. Refused when nothing is asked or the settings are
// incomplete; Failed (the connection dropped, so the server deletes nothing) on any failure.
MailSessionResult DeletePOP3Mail(const QList<Pop3Message>& messages, const Pop3Settings& settings,
                                 MailSessionEnvironment environment = {});
