#pragma once
#include "Pop3Security.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

class QSslSocket;

// The time a mail session reads its deadlines from. Tests hand in one they move themselves.
class MailClock
{
public:
    virtual ~MailClock() = default;
    virtual qint64 nowMs() const = 0;
};

// A monotonic clock (QElapsedTimer's), the one every real session uses.
class SteadyMailClock final : public MailClock
{
public:
    SteadyMailClock();
    qint64 nowMs() const override;
    static const MailClock& instance();

private:
    QElapsedTimer m_timer;
};

// How a connection ended or failed, in the words a session reports.
enum class TransportFault {
    None,
    HostNotFound,
    Refused,
    Closed, // the peer closed the connection
    Tls,    // the handshake failed (certificate or protocol)
    Other,
};

// The byte stream a mail session speaks over. Sessions only ever ask for bytes, write bytes and
// wait; a test replaces the socket with a scripted peer that records every byte written.
class MailTransport
{
public:
    virtual ~MailTransport() = default;

    // Starts connecting; TLS at once when tlsAtOnce. What the handshake trusts comes from security.
    virtual void open(const QString& host, quint16 port, bool tlsAtOnce, const Pop3Security& security) = 0;
    virtual void startTls() = 0;
    virtual bool isEncrypted() const = 0;
    // The TCP connection has come up (the handshake may still be under way or have failed).
    virtual bool tcpConnected() const = 0;
    // Closed, failed or never opened: no more bytes will come.
    virtual bool gone() const = 0;
    virtual bool peerIsLoopback() const = 0;

    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void flush() = 0;
    // Returns once something may have changed (bytes came, the state changed) or after at most
    // maxMs on the session's clock. The caller looks again and decides.
    virtual void waitForActivity(int maxMs) = 0;

    virtual void disconnect() = 0; // orderly: what was written still goes out
    virtual void abort() = 0;      // at once: a dropped POP3 session deletes nothing

    virtual TransportFault fault() const = 0;
    virtual QString errorText() const = 0; // the library's words for the last failure
    // Why the server's certificate was refused, when it was (kind None otherwise), and the
    // verification errors seen.
    virtual CertificateRefusal certificateRefusal() const = 0;
    virtual QStringList tlsErrors() const = 0;
};

// The real transport: a QSslSocket, waited on in a local event loop so the windows repaint and
// Cancel works meanwhile.
class SocketTransport final : public MailTransport
{
public:
    SocketTransport();
    ~SocketTransport() override;

    void open(const QString& host, quint16 port, bool tlsAtOnce, const Pop3Security& security) override;
    void startTls() override;
    bool isEncrypted() const override;
    bool tcpConnected() const override { return m_tcpConnected; }
    bool gone() const override;
    bool peerIsLoopback() const override;
    qint64 bytesAvailable() const override;
    QByteArray readAll() override;
    void write(const QByteArray& bytes) override;
    void flush() override;
    void waitForActivity(int maxMs) override;
    void disconnect() override;
    void abort() override;
    TransportFault fault() const override;
    QString errorText() const override;
    CertificateRefusal certificateRefusal() const override { return m_refusal; }
    QStringList tlsErrors() const override { return m_tlsErrors; }

    static constexpr qint64 ReadBufferBytes = 256 << 10; // what Qt may read ahead of the session

private:
    void judgeCertificate(const QList<class QSslError>& errors);

    std::unique_ptr<QSslSocket> m_socket;
    QSslCertificate m_pinned;
    CertificateRefusal m_refusal;
    QStringList m_tlsErrors;
    bool m_socketFailed = false;
    bool m_tcpConnected = false;
    int m_socketError = -1;
};
