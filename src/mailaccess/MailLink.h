#pragma once
#include "MailSession.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>

// What every protocol's connection has in common: the transport with its TLS, the session's
// clock and Cancel, and the one failure. The protocol's connection owns one and reads what it
// receives with its own reader.
class MailLink
{
public:
    MailLink(const MailSessionLimits& limits, const MailSessionEnvironment& environment);
    ~MailLink();
    MailLink(const MailLink&) = delete;
    MailLink& operator=(const MailLink&) = delete;

    // Starts connecting, TLS at once when the encryption (or, unset, defaultFor) says so; false
    // (failure set) for a port that cannot be.
    bool connect(const QString& host, int port, const Pop3Security& security, MailEncryption defaultEncryption);
    MailTransport& transport() { return *m_transport; }
    const MailTransport& transport() const { return *m_transport; }
    MailEncryption encryption() const { return m_encryption; }

    // How long a line or a response may take; the connect time until the session is secured.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // What a wait that runs out says; empty: the plain words.
    void setNoAnswerText(const QString& text) { m_noAnswerText = text; }

    void write(const QByteArray& bytes);
    void flush();
    // Waits for more bytes until deadline and hands them over; false on failure, Cancel or a drop.
    bool receive(QByteArray& bytes, qint64 deadline);
    // Waits until done() or the transport is gone; false on time-out at deadline or cancel.
    bool waitFor(const std::function<bool()>& done, qint64 deadline);
    // The TLS handshake of STLS or STARTTLS, once the server agreed.
    bool startTls();
    // The session must be secured by command, but the server does not offer it: plain goes on
    // only to this machine where the source allows it; otherwise a failure naming the command.
    bool plainAllowed(const Pop3Security& security, const char* command, const QString& encryptionCaption);
    // Orderly close after what was written, waited for.
    void close();
    void abort();

    qint64 now() const { return m_environment.time().nowMs(); }
    CertificateRefusal certificateRefusal() const;
    QString failure() const { return m_failure; }
    bool failed() const { return m_failed; }
    bool cancelled() const { return m_cancelled; }
    void fail(const QString& reason);
    bool cancelRequested() const { return m_environment.cancelRequested && m_environment.cancelRequested(); }
    // Cancel was asked more than the grace ago: the session ends as cancelled.
    bool cancelDue();
    void endByCancel();
    // Why the transport stopped, in the user's words.
    QString transportFailure() const;

private:
    QString tlsFailure() const;
    bool tlsOnConnectFailed() const;

    MailSessionLimits m_limits;
    MailSessionEnvironment m_environment;
    std::unique_ptr<MailTransport> m_transport;
    qint64 m_cancelSeenAt = -1; // clock time when Cancel was first seen
    QString m_failure;
    bool m_failed = false;
    bool m_cancelled = false;
    bool m_wasEncrypted = false; // a later drop is no TLS failure
    QSslCertificate m_pinned;
    MailEncryption m_encryption = MailEncryption::StartTls;
    int m_timeoutMs = 30000;
    QString m_noAnswerText;
};
