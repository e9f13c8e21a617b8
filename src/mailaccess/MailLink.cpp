/*
 * Carries the bytes of one mail session over a transport, with deadlines, cancelling and readable
 * failure texts. connect() creates the transport and has to come before any reading, writing or
 * closing. Waits go through waitFor(), which polls in short ticks and checks the deadline and a
 * cancel between them. The first failure is kept and drops the connection; after it receive()
 * returns false and write() does nothing.
 */
#include "MailLink.h"

#include <algorithm>

MailLink::MailLink(const MailSessionLimits& limits, const MailSessionEnvironment& environment)
    : m_limits(limits), m_environment(environment)
{
}

MailLink::~MailLink()
{
    if (m_transport)
        m_transport->abort();
}

// True means only that the port was valid and the opening was begun; a connection that fails shows
// up in a later wait, such as the first receive().
bool MailLink::connect(const QString& host, int port, const Pop3Security& security, MailEncryption defaultEncryption)
{
    m_transport = m_environment.transport();
    // Tested before the cast to quint16, which would wrap: 65646 would become port 110.
    if (port < 1 || port > 65535) {
        fail(QStringLiteral("no such port: %1").arg(port));
        return false;
    }
    m_pinned = security.pinnedCertificate;
    m_encryption = security.encryption.value_or(defaultEncryption);
    m_timeoutMs = m_limits.connectTimeoutMs;
    m_transport->open(host, quint16(port), m_encryption == MailEncryption::Tls, security);
    return true;
}

void MailLink::fail(const QString& reason)
{
    // Later failures are often just results of the first, so they do not replace its reason.
    if (m_failed)
        return;
    m_failed = true;
    m_failure = reason;
    if (m_transport)
        m_transport->abort(); // a dropped session deletes nothing
}

CertificateRefusal MailLink::certificateRefusal() const
{
    return m_transport ? m_transport->certificateRefusal() : CertificateRefusal();
}

// TLS is looked at first, because a server that drops the connection during the handshake may
// otherwise be reported as a plain close.
QString MailLink::transportFailure() const
{
    if (m_transport->fault() == TransportFault::Tls || tlsOnConnectFailed())
        return QStringLiteral("TLS failure: ") + tlsFailure();
    switch (m_transport->fault()) {
    case TransportFault::HostNotFound:
        return QStringLiteral("host not found");
    case TransportFault::Refused:
        return QStringLiteral("connection refused");
    case TransportFault::Closed:
    case TransportFault::None:
        return QStringLiteral("server closed the connection");
    case TransportFault::Tls:
    case TransportFault::Other:
        break;
    }
    return QStringLiteral("connection failed: ") + m_transport->errorText();
}

// Connected, but the server never completed the handshake that TLS on connect begins with
// (a plain server on that port answers with text, or closes). Once TLS was up, a drop is a drop.
bool MailLink::tlsOnConnectFailed() const
{
    return m_encryption == MailEncryption::Tls && m_transport->tcpConnected() && !m_wasEncrypted
           && !m_transport->isEncrypted();
}

QString MailLink::tlsFailure() const
{
    const QStringList tlsErrors = m_transport->tlsErrors();
    const CertificateRefusal refusal = m_transport->certificateRefusal();
    const QString errors = tlsErrors.isEmpty() ? m_transport->errorText() : tlsErrors.join(QStringLiteral("; "));
    // The certificates are compared by their DER bytes. This case goes before the untrusted one,
    // so that a replaced certificate is named as changed even when it is untrusted too.
    const bool changed =
        !m_pinned.isNull() && !refusal.certificate.isNull() && refusal.certificate.toDer() != m_pinned.toDer();
    if (changed)
        return QStringLiteral("the server's certificate has changed since it was trusted for this source (%1)")
            .arg(errors);
    if (refusal.kind == CertificateRefusal::Untrusted)
        return QStringLiteral("the server's certificate is not trusted (%1)").arg(errors);
    // Only without a certificate refusal is the missing handshake blamed on the server; a refused
    // certificate shows that TLS had begun.
    if (refusal.kind == CertificateRefusal::None && tlsOnConnectFailed())
        return QStringLiteral("the server did not start TLS, which this source's encryption \"%1\" requires; "
                              "the login and password were not sent (%2)")
            .arg(Pop3EncryptionCaption(MailEncryption::Tls), errors);
    return errors;
}

void MailLink::endByCancel()
{
    m_cancelled = true;
    fail(QString());
}

// Cancel is honoured between messages; a wait inside one ends a grace after it, whatever the
// server does meanwhile.
bool MailLink::cancelDue()
{
    if (!cancelRequested())
        return false;
    // A value below 0 means that no cancel was seen yet. The grace runs from the first call that
    // sees one: with a grace of 2000 ms and a cancel seen at 10000, calls return false up to 11999
    // and end the session at 12000.
    if (m_cancelSeenAt < 0)
        m_cancelSeenAt = now();
    if (now() - m_cancelSeenAt < m_limits.cancelGraceMs)
        return false;
    endByCancel();
    return true;
}

// True means that the condition holds or that the connection is gone, so callers have to test the
// condition again. False means that the link has already failed, by time-out or cancel.
bool MailLink::waitFor(const std::function<bool()>& done, qint64 deadline)
{
    while (!done() && !m_transport->gone()) {
        if (now() > deadline) {
            fail(m_noAnswerText.isEmpty() ? QStringLiteral("the server did not answer in time") : m_noAnswerText);
            return false;
        }
        if (cancelDue())
            return false;
        // The added 1 wakes the loop just past the deadline, as the test above needs now() to be
        // greater. With 5 ms left it waits at most 6; with 300 left and a tick of 100 it waits at
        // most 100, so a cancel is noticed soon.
        m_transport->waitForActivity(int(std::clamp<qint64>(deadline - now() + 1, 1, m_limits.tickMs)));
    }
    return true;
}

bool MailLink::receive(QByteArray& bytes, qint64 deadline)
{
    if (m_failed || cancelDue())
        return false;
    if (!waitFor([this] { return m_transport->bytesAvailable() > 0; }, deadline))
        return false;
    // Nothing to read after a successful wait means that the connection is gone. Bytes that came
    // before the close are still handed out first.
    if (m_transport->bytesAvailable() <= 0) {
        fail(transportFailure());
        return false;
    }
    // Noted at reading, since TLS on connect passes no other step here that would record it; a
    // later drop is then not taken for a failed handshake.
    if (m_transport->isEncrypted())
        m_wasEncrypted = true;
    bytes = m_transport->readAll();
    return true;
}

// Bytes written after a failure are dropped silently; the caller learns of the failure from the
// next receive().
void MailLink::write(const QByteArray& bytes)
{
    if (!m_failed)
        m_transport->write(bytes);
}

void MailLink::flush()
{
    if (!m_failed)
        m_transport->flush();
}

bool MailLink::startTls()
{
    m_transport->startTls();
    if (!waitFor([this] { return m_transport->isEncrypted(); }, now() + m_limits.connectTimeoutMs))
        return false;
    // The wait also ends when the connection goes away, so encryption is checked again before
    // anything is sent under it.
    if (!m_transport->isEncrypted()) {
        fail(transportFailure());
        return false;
    }
    m_wasEncrypted = true;
    return true;
}

// Whoever strips the TLS command from the capabilities must not get the login.
bool MailLink::plainAllowed(const Pop3Security& security, const char* command, const QString& encryptionCaption)
{
    if (security.loopbackMayBePlain && m_transport->peerIsLoopback())
        return true; // nothing leaves this machine
    // Failing the link also turns later write() calls into nothing, so the login stays unsent even
    // if the caller goes on.
    fail(QStringLiteral("TLS failure: the server does not offer %1, which this source's encryption "
                        "\"%2\" requires; the login and password were not sent")
             .arg(QLatin1String(command), encryptionCaption));
    return false;
}

void MailLink::close()
{
    // Let the last command reach the server before the connection goes away.
    m_transport->disconnect();
    // If the connection is not gone in time, waitFor() fails the link, and that aborts the
    // transport.
    waitFor([this] { return m_transport->gone(); }, now() + m_timeoutMs);
}

// Drops the connection at once, without waiting and without recording a failure; before connect()
// it does nothing.
void MailLink::abort()
{
    if (m_transport)
        m_transport->abort();
}
