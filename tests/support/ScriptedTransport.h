#pragma once
#include "mailaccess/MailTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// A clock that moves only when told: waits of a session on a scripted transport move it.
class FakeClock : public MailClock
{
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 0;
};

// A byte-exact dialogue: what the client must write and what the server answers, in order.
// Client steps are matched against the bytes written, CR LF included; a pipelining client may
// write several before reading, and each server step is played once the client step before it
// has been written. The client's bytes are kept whole (written()), so a test compares them too.
//
//     Transcript t;
//     t.server("+OK ready\r\n").client("CAPA\r\n").server("-ERR\r\n").client("USER u\r\n") ...;
//     env.makeTransport = t.factory(&clock);
class Transcript
{
public:
    enum class Kind { Client, Server, Stall, Close, Endless, Trickle };
    struct Step
    {
        Kind kind;
        QByteArray bytes;
        int pieceMs = 0; // Trickle: the clock time between two bytes
    };

    Transcript& client(const QByteArray& bytes) { return add({Kind::Client, bytes}); }
    Transcript& server(const QByteArray& bytes) { return add({Kind::Server, bytes}); }
    // Sends nothing more, ever: waits only move the clock.
    Transcript& stall() { return add({Kind::Stall, {}}); }
    // The server closes the connection once what came before is read.
    Transcript& close() { return add({Kind::Close, {}}); }
    // Sends chunk again and again, as fast as the client reads.
    Transcript& endless(const QByteArray& chunk) { return add({Kind::Endless, chunk}); }
    // Sends bytes one at a time, msPerByte apart on the clock.
    Transcript& trickle(const QByteArray& bytes, int msPerByte) { return add({Kind::Trickle, bytes, msPerByte}); }

    // Whether the session ever turned TLS on (at once or by STLS); scripted peers pretend to.
    bool tlsStarted = false;
    bool aborted = false;          // the client dropped the connection
    bool closedByClient = false;   // the client closed it in order
    bool loopback = true;          // what peerIsLoopback() answers
    bool failTlsHandshake = false; // TLS never comes up: the handshake fails
    QString host;
    quint16 port = 0;
    QByteArray written() const { return m_written; }
    // What the client was expected to write, in order: the client steps joined.
    QByteArray expected() const;
    // The client steps not yet written; empty when the whole script was played.
    bool finished() const { return m_next >= m_steps.size(); }
    QString mismatch() const { return m_mismatch; }

    std::function<std::unique_ptr<MailTransport>()> factory(FakeClock* clock);

private:
    friend class ScriptedTransport;
    Transcript& add(Step step)
    {
        m_steps.append(step);
        return *this;
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    QByteArray m_written;
    qsizetype m_matched = 0; // bytes of m_written that matched client steps
    QString m_mismatch;
};
