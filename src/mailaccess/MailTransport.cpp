/*
 * Carries a mail session's bytes over a QSslSocket and gives it a monotonic clock. open() makes
 * the socket and connects its signals to handlers that record a failure, the TCP connection and
 * the verdict on the certificate; gone(), fault() and the certificate getters report that record
 * afterwards. Signals arrive while waitForActivity() runs its local event loop, so a session
 * alternates between waiting and looking. open() must come before reading, writing, flushing,
 * waiting, startTls() or disconnect(), which use the socket unchecked.
 */
#include "MailTransport.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

SteadyMailClock::SteadyMailClock()
{
    m_timer.start();
}

qint64 SteadyMailClock::nowMs() const
{
    return m_timer.elapsed();
}

const MailClock& SteadyMailClock::instance()
{
    // Made once, on first use, so all sessions measure from the same start and their times can be
    // compared.
    static const SteadyMailClock clock;
    return clock;
}

SocketTransport::SocketTransport()
{
    // A thread that has never run an event loop has no dispatcher yet, and a socket made there
    // would never hear from the network: making a loop makes the dispatcher.
    if (!QAbstractEventDispatcher::instance())
        QEventLoop makesTheDispatcher;
}

SocketTransport::~SocketTransport()
{
    // Aborting here, while every member is alive, matters because the signal handlers write to
    // members that are destroyed before m_socket.
    if (m_socket)
        m_socket->abort();
}

void SocketTransport::open(const QString& host, quint16 port, bool tlsAtOnce, const Pop3Security& security)
{
    m_socket = std::make_unique<QSslSocket>();
    // With a bounded buffer Qt stops reading from a fast server until the session has taken what
    // is there.
    m_socket->setReadBufferSize(ReadBufferBytes);
    if (!security.caCertificates.isEmpty()) {
        QSslConfiguration config = m_socket->sslConfiguration();
        config.addCaCertificates(security.caCertificates);
        m_socket->setSslConfiguration(config);
    }
    m_pinned = security.pinnedCertificate;
    QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        // The first error is kept: later ones tend to be consequences and would hide the cause
        // from fault().
        if (!m_socketFailed)
            m_socketError = error;
        m_socketFailed = true;
    });
    QObject::connect(m_socket.get(), &QSslSocket::sslErrors,
                     [this](const QList<QSslError>& errors) { judgeCertificate(errors); });
    QObject::connect(m_socket.get(), &QAbstractSocket::connected, [this] { m_tcpConnected = true; });
    if (tlsAtOnce)
        m_socket->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
}

// Called during the handshake: errors the pinned certificate covers are let through, nothing else.
void SocketTransport::judgeCertificate(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors)
        m_tlsErrors << error.errorString();
    const QSslCertificate presented = m_socket->peerCertificate();
    const CertificateRefusal::Kind kind = JudgeCertificate(errors, presented, m_pinned);
    if (kind == CertificateRefusal::None) {
        m_tlsErrors.clear();
        // This must happen inside the sslErrors handler: once it returns without it, Qt gives up
        // the handshake.
        m_socket->ignoreSslErrors();
        return;
    }
    m_refusal = {kind, presented, m_tlsErrors};
}

void SocketTransport::startTls()
{
    m_socket->startClientEncryption();
}

bool SocketTransport::isEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

bool SocketTransport::gone() const
{
    return !m_socket || m_socketFailed || m_socket->state() == QAbstractSocket::UnconnectedState;
}

bool SocketTransport::peerIsLoopback() const
{
    return m_socket && m_socket->peerAddress().isLoopback();
}

qint64 SocketTransport::bytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

QByteArray SocketTransport::readAll()
{
    return m_socket->readAll();
}

void SocketTransport::write(const QByteArray& bytes)
{
    m_socket->write(bytes);
}

void SocketTransport::flush()
{
    m_socket->flush();
}

void SocketTransport::waitForActivity(int maxMs)
{
    QEventLoop loop;
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    QSslSocket* socket = m_socket.get();
    // Bytes that came before this call raise no new readyRead, so the caller looks at
    // bytesAvailable() first or may sit out the whole maxMs.
    QObject::connect(socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QAbstractSocket::stateChanged, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    // Finishing the handshake does not change the socket's state, so it needs its own signal.
    QObject::connect(socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    loop.exec();
}

void SocketTransport::disconnect()
{
    m_socket->disconnectFromHost();
}

void SocketTransport::abort()
{
    if (m_socket)
        m_socket->abort();
}

TransportFault SocketTransport::fault() const
{
    switch (m_socketError) {
    case QAbstractSocket::SslHandshakeFailedError:
        return TransportFault::Tls;
    case QAbstractSocket::HostNotFoundError:
        return TransportFault::HostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        return TransportFault::Refused;
    case QAbstractSocket::RemoteHostClosedError:
    // No error was recorded, as after an orderly disconnect.
    case -1:
        return TransportFault::Closed;
    default:
        return TransportFault::Other;
    }
}

QString SocketTransport::errorText() const
{
    return m_socket ? m_socket->errorString() : QString();
}
