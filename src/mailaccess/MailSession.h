#pragma once
// What every mail session (POP3 today) is given and what it gives back: one settings value in,
// one result value out, and an environment that tests replace.
#include "MailLimits.h"
#include "MailTransport.h"
#include "Pop3Security.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The bounds and waits of one session. The defaults are what users get; a test passes its own.
struct MailSessionLimits
{
    qsizetype maxMessageBytes = MailLimits::MaxMessageBytes;
    qsizetype maxLineBytes = MailLimits::MaxLineBytes;
    // More messages than any real mailbox holds: a million record units alone would take
    // gigabytes, so a server announcing more is refused rather than read until memory runs out.
    qint64 maxMessageCount = 1000000;
    int connectTimeoutMs = 30000; // from connect to greeting (TLS handshake included)
    int silenceTimeoutMs = 60000; // a server that sends nothing for this long is gone
    // A message must come at least this fast after the first silence limit: slower than any
    // real link (64 kbit/s), so only a server that trickles on purpose reaches it.
    qint64 slowestBytesPerSecond = 8 << 10;
    int cancelGraceMs = 1000; // a message under way may finish this long after Cancel
    int tickMs = 100;         // how often a wait looks at the clock and Cancel
    // Commands in flight with a pipelining server: bounded by what the server still owes, so a
    // distant server is kept busy without the client holding more than this in its socket.
    qint64 inFlightBytes = 8 << 20;
    int inFlightMessages = 500;
};

// What a session runs on. Empty members mean the real thing: a socket, the steady clock, no Cancel.
struct MailSessionEnvironment
{
    std::function<std::unique_ptr<MailTransport>()> makeTransport;
    const MailClock* clock = nullptr;
    std::function<bool()> cancelRequested;

    std::unique_ptr<MailTransport> transport() const;
    const MailClock& time() const { return clock ? *clock : SteadyMailClock::instance(); }
};

// One POP3 source as a session needs it.
struct Pop3Settings
{
    QString host;
    int port = 0;
    QString login;
    QString password;
    Pop3Security security;
    MailSessionLimits limits;
};

// How a session ended. Refused: it never began (the source lacks a port, host, login or
// password, or nothing was asked of it); nothing was shown or sent.
struct MailSessionResult
{
    enum class Status { Done, Cancelled, Failed, Refused };
    Status status = Status::Done;
    QString failure;            // why, for Failed and Refused
    CertificateRefusal refusal; // when the server's certificate was the reason
    QStringList skipped;        // messages left out, each with its reason
    // Deletion: per message asked for, true when it was deleted; and why each other one stayed.
    QList<bool> deleted;
    QStringList stayed;
    QString folder; // IMAP: the folder messages were moved into

    bool done() const { return status == Status::Done; }
    bool cancelled() const { return status == Status::Cancelled; }
    static MailSessionResult refused(const QString& why)
    {
        MailSessionResult r;
        r.status = Status::Refused;
        r.failure = why;
        return r;
    }
};
