#pragma once
#include "MailLimits.h"
#include "Pop3ReplyReader.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QElapsedTimer>
#include "Pop3Security.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MimeBuffer;
class QSslSocket;

// Limits and waits of a POP3 session, all in one place.
namespace Pop3Limits {
constexpr int ImplicitTlsPort = 995;
constexpr int ConnectTimeoutMs = 30000;      // from connect to greeting (TLS handshake included)
constexpr int SilenceTimeoutMs = 60000;      // a server that sends nothing for this long is gone
constexpr int CancelGraceMs = 1000;          // a message under way may finish this long after Cancel
constexpr int TickMs = 100;                  // how often a wait looks at the clock and Cancel
constexpr qsizetype MaxLineBytes = MailLimits::MaxLineBytes;
constexpr qsizetype MaxMessageBytes = MailLimits::MaxMessageBytes;
constexpr qsizetype SkipBytesFactor = 16;     // a skipped message may run to this many times the limit
constexpr qint64 SocketBufferBytes = 256 << 10; // what Qt may read ahead of us
constexpr int PipelineDepth = 32;             // commands in flight when the server pipelines
}

// One POP3 connection: sends command lines and reads replies as they come, waiting in a local
// event loop. Every failure is recorded once (failure()); after it every call returns false.
class Pop3Connection
{
public:
    enum class Status { Ok, Err, Broken }; // +OK, -ERR (or an unknown reply), connection unusable

    explicit Pop3Connection(std::function<bool()> cancelRequested = {});
    ~Pop3Connection();

    // Connects, reads the greeting and turns TLS on as security asks (at once, or by STLS); then
    // reads the capabilities. False with failure() set; a server that does not offer the TLS
    // asked for is left after CAPA, so nothing of the login reaches it.
    bool open(const QString& host, int port, const Pop3Security& security = Pop3Security());
    // Why the server's certificate was refused, when it was (kind None otherwise).
    const CertificateRefusal& certificateRefusal() const { return m_refusal; }
    // USER and PASS; false (failure() set) when refused.
    bool login(const QString& user, const QString& password);
    bool pipelining() const { return m_pipelining; }

    void send(const QByteArray& command); // queued; replies are read in the order of sending
    void flush();                         // hands what is queued to the network now
    Status readStatus(QByteArray* text = nullptr);
    // The lines of a multi-line reply up to its "." line, dot-stuffing removed, line ends kept.
    // A reply over the size or line limit is read to its end and dropped: then out holds part
    // of it and tooLarge (when given) says why; without tooLarge it is a failure.
    // A reply that runs past SkipBytesFactor times the limit never ends: a failure.
    bool readBody(MimeBuffer& out, qsizetype limit, QString* tooLarge = nullptr);
    // One line without its line end; it must come whole within the silence limit.
    bool readLine(QByteArray& line);
    // QUIT, then close once it is written; with waitForReply, read its reply first (false if not +OK).
    bool quit(bool waitForReply);
    void drop();                          // abort: the server discards its DELE marks

    QString failure() const { return m_failure; } // empty after a cancel
    bool failed() const { return m_failed; }
    void fail(const QString& reason);

private:
    bool fillBuffer();                    // waits for more bytes; false on failure
    bool cancelDue();                     // Cancel was asked more than CancelGraceMs ago
    // Runs the local event loop until done() or the socket fails or closes; false on time-out
    // or cancel (failure recorded).
    bool waitFor(const std::function<bool()>& done, int timeoutMs);
    bool socketGone() const;
    QString socketFailure() const;
    bool readCapabilities();
    bool startTls();
    bool secure(const Pop3Security& security);
    QString tlsFailure() const;
    bool tlsOnConnectFailed() const;
    void judgeCertificate(const QList<QSslError>& errors);

    std::unique_ptr<QSslSocket> m_socket;
    std::function<bool()> m_cancelRequested;
    Pop3ReplyReader m_reader;
    QElapsedTimer m_sinceCancel;          // valid once Cancel was seen
    QString m_failure;
    bool m_failed = false;
    QList<QByteArray> m_capabilities;
    bool m_pipelining = false;
    bool m_socketFailed = false;
    bool m_tcpConnected = false;
    int m_socketError = -1;
    QStringList m_tlsErrors;
    QSslCertificate m_pinned;
    CertificateRefusal m_refusal;
    Pop3Encryption m_encryption = Pop3Encryption::StartTls;
    int m_timeoutMs = Pop3Limits::ConnectTimeoutMs;
    QElapsedTimer m_sinceData;            // silence of the server
};
