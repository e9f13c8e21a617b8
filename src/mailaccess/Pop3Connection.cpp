#include "Pop3Connection.h"

#include "MimeReader.h"
#include "Pop3Mail.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>


using namespace Pop3Limits;

namespace {

QList<QSslCertificate>& extraCaCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// The reply text after "+OK " or "-ERR ".
QByteArray replyText(const QByteArray& line, int prefix)
{
    return line.mid(prefix).trimmed();
}

int& testSilenceTimeoutMs()
{
    static int ms = 0;
    return ms;
}

} // namespace

void setPop3TestSilenceTimeout(int ms)
{
    testSilenceTimeoutMs() = ms;
}

void setPop3ExtraCaCertificates(const QList<QSslCertificate>& certificates)
{
    extraCaCertificates() = certificates;
}

Pop3Connection::Pop3Connection(std::function<bool()> cancelRequested)
    : m_cancelRequested(std::move(cancelRequested))
{
}

Pop3Connection::~Pop3Connection()
{
    if (m_socket)
        m_socket->abort();
}

void Pop3Connection::fail(const QString& reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failure = reason;
    if (m_socket)
        m_socket->abort(); // a dropped session deletes nothing
}

bool Pop3Connection::socketGone() const
{
    return m_socketFailed || m_socket->state() == QAbstractSocket::UnconnectedState;
}

QString Pop3Connection::socketFailure() const
{
    if (m_socketError == QAbstractSocket::SslHandshakeFailedError || tlsOnConnectFailed())
        return QStringLiteral("TLS failure: ") + tlsFailure();
    switch (m_socketError) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("host not found");
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError:
    case -1:
        return QStringLiteral("server closed the connection");
    default:
        return QStringLiteral("connection failed: ") + m_socket->errorString();
    }
}

// Connected, but the server never completed the handshake that TLS on connect begins with
// (a plain server on that port answers with text, or closes).
bool Pop3Connection::tlsOnConnectFailed() const
{
    return m_encryption == Pop3Encryption::Tls && m_tcpConnected && !m_socket->isEncrypted();
}

// Cancel is honoured between messages; a wait inside one ends a second after it, whatever the
// server does meanwhile.
bool Pop3Connection::cancelDue()
{
    if (!m_cancelRequested || !m_cancelRequested())
        return false;
    if (!m_sinceCancel.isValid())
        m_sinceCancel.start();
    if (m_sinceCancel.elapsed() < CancelGraceMs)
        return false;
    fail(QString(QLatin1String("")));
    return true;
}

bool Pop3Connection::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    while (!done() && !socketGone()) {
        if (m_sinceData.elapsed() > timeoutMs) {
            fail(QStringLiteral("the server did not answer in time"));
            return false;
        }
        if (cancelDue())
            return false;
        QEventLoop loop;
        QTimer::singleShot(TickMs, &loop, &QEventLoop::quit);
        QSslSocket* socket = m_socket.get();
        QObject::connect(socket, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QAbstractSocket::stateChanged, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool Pop3Connection::fillBuffer()
{
    if (m_failed || cancelDue())
        return false;
    if (!waitFor([this] { return m_socket->bytesAvailable() > 0; }, m_timeoutMs))
        return false;
    if (m_socket->bytesAvailable() <= 0) {
        fail(socketFailure());
        return false;
    }
    m_reader.append(m_socket->readAll());
    m_sinceData.restart();
    return true;
}

bool Pop3Connection::readLine(QByteArray& line)
{
    // A server that trickles a line byte by byte is never silent: the whole line has a deadline.
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (;;) {
        switch (m_reader.readLine(line)) {
        case Pop3ReplyReader::Step::Item:
            return true;
        case Pop3ReplyReader::Step::TooLong:
            fail(QStringLiteral("the server sent a line longer than %1 bytes").arg(MaxLineBytes));
            return false;
        case Pop3ReplyReader::Step::NeedMore:
            break;
        }
        if (sinceStart.elapsed() > m_timeoutMs) {
            fail(QStringLiteral("the server sent a reply line too slowly"));
            return false;
        }
        if (!fillBuffer())
            return false;
    }
}

bool Pop3Connection::readBody(MimeBuffer& out, qsizetype limit, QString* tooLarge)
{
    Pop3ReplyReader::Body body;
    const qsizetype maxSeen = limit * SkipBytesFactor;
    for (;;) {
        const Pop3ReplyReader::Step step = m_reader.readBody(&out, limit, maxSeen, body);
        if (step == Pop3ReplyReader::Step::Item)
            break;
        if (step == Pop3ReplyReader::Step::TooLong) {
            fail(QStringLiteral("the server sent a message that did not end within %1 bytes").arg(maxSeen));
            return false;
        }
        if (!fillBuffer())
            return false;
    }
    if (body.over == Pop3ReplyReader::Body::Over::No)
        return true;
    const QString reason = body.over == Pop3ReplyReader::Body::Over::Size
        ? QStringLiteral("it is larger than %1 bytes").arg(limit)
        : QStringLiteral("it has a line longer than %1 bytes").arg(MaxLineBytes);
    if (!tooLarge) {
        fail(QStringLiteral("the server sent a reply that cannot be read: ") + reason);
        return false;
    }
    *tooLarge = reason;
    return true;
}

void Pop3Connection::send(const QByteArray& command)
{
    if (!m_failed)
        m_socket->write(command + "\r\n");
}

void Pop3Connection::flush()
{
    if (!m_failed)
        m_socket->flush();
}

Pop3Connection::Status Pop3Connection::readStatus(QByteArray* text)
{
    QByteArray line;
    if (!readLine(line))
        return Status::Broken;
    if (line.startsWith("+OK")) {
        if (text)
            *text = replyText(line, 3);
        return Status::Ok;
    }
    if (text)
        *text = line.startsWith("-ERR") ? replyText(line, 4) : line.left(200);
    return Status::Err;
}

bool Pop3Connection::open(const QString& host, int port, const Pop3Security& security)
{
    m_socket = std::make_unique<QSslSocket>();
    if (port < 1 || port > 65535) {
        fail(QStringLiteral("no such port: %1").arg(port));
        return false;
    }
    m_socket->setReadBufferSize(SocketBufferBytes);
    const QList<QSslCertificate> extra = extraCaCertificates() + security.caCertificates;
    if (!extra.isEmpty()) {
        QSslConfiguration config = m_socket->sslConfiguration();
        config.addCaCertificates(extra);
        m_socket->setSslConfiguration(config);
    }
    m_pinned = security.pinnedCertificate;
    QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        if (!m_socketFailed)
            m_socketError = error;
        m_socketFailed = true;
    });
    QObject::connect(m_socket.get(), &QSslSocket::sslErrors, [this](const QList<QSslError>& errors) {
        judgeCertificate(errors);
    });
    QObject::connect(m_socket.get(), &QAbstractSocket::connected, [this] { m_tcpConnected = true; });

    m_encryption = security.encryption.value_or(DefaultPop3Encryption(port));
    m_timeoutMs = ConnectTimeoutMs;
    m_sinceData.start();
    if (m_encryption == Pop3Encryption::Tls)
        m_socket->connectToHostEncrypted(host, quint16(port));
    else
        m_socket->connectToHost(host, quint16(port));

    QByteArray text;
    const Status greeting = readStatus(&text);
    if (greeting == Status::Broken)
        return false;
    if (greeting == Status::Err) {
        fail(QStringLiteral("the server refused the connection: ") + QString::fromUtf8(text));
        return false;
    }
    if (!readCapabilities() || !secure(security))
        return false;
    m_pipelining = m_capabilities.contains("PIPELINING");
    m_timeoutMs = testSilenceTimeoutMs() > 0 ? testSilenceTimeoutMs() : SilenceTimeoutMs;
    return true;
}

// After the first CAPA: STLS when the source asks for it. A server that does not offer it is
// left at once: whoever strips STLS from the capabilities must not get the login.
bool Pop3Connection::secure(const Pop3Security& security)
{
    if (m_encryption != Pop3Encryption::StartTls || m_socket->isEncrypted())
        return true;
    if (m_capabilities.contains("STLS"))
        return startTls() && readCapabilities();
    if (security.loopbackMayBePlain && m_socket->peerAddress().isLoopback())
        return true; // nothing leaves this machine
    fail(QStringLiteral("TLS failure: the server does not offer STLS, which this source's encryption "
                        "\"%1\" requires; the login and password were not sent")
             .arg(Pop3EncryptionCaption(Pop3Encryption::StartTls)));
    return false;
}

// Called during the handshake: errors the pinned certificate covers are let through, nothing else.
void Pop3Connection::judgeCertificate(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors)
        m_tlsErrors << error.errorString();
    const QSslCertificate presented = m_socket->peerCertificate();
    const CertificateRefusal::Kind kind = JudgeCertificate(errors, presented, m_pinned);
    if (kind == CertificateRefusal::None) {
        m_tlsErrors.clear();
        m_socket->ignoreSslErrors();
        return;
    }
    m_refusal = {kind, presented, m_tlsErrors};
}

QString Pop3Connection::tlsFailure() const
{
    const QString errors = m_tlsErrors.isEmpty() ? m_socket->errorString() : m_tlsErrors.join(QStringLiteral("; "));
    const bool changed = !m_pinned.isNull() && !m_refusal.certificate.isNull()
                         && m_refusal.certificate.toDer() != m_pinned.toDer();
    if (changed)
        return QStringLiteral("the server's certificate has changed since it was trusted for this source (%1)").arg(errors);
    if (m_refusal.kind == CertificateRefusal::Untrusted)
        return QStringLiteral("the server's certificate is not trusted (%1)").arg(errors);
    if (m_refusal.kind == CertificateRefusal::None && tlsOnConnectFailed())
        return QStringLiteral("the server did not start TLS, which this source's encryption \"%1\" requires; "
                              "the login and password were not sent (%2)")
            .arg(Pop3EncryptionCaption(Pop3Encryption::Tls), errors);
    return errors;
}

// A server without CAPA answers -ERR: it has no capabilities, so no STLS and no pipelining.
bool Pop3Connection::readCapabilities()
{
    m_capabilities.clear();
    send("CAPA");
    const Status status = readStatus();
    if (status != Status::Ok)
        return status == Status::Err;
    for (QByteArray line; readLine(line);) {
        if (line == ".")
            return true;
        if (m_capabilities.size() >= MailLimits::MaxCapabilityLines) {
            fail(QStringLiteral("the server's capability list did not end after %1 lines").arg(MailLimits::MaxCapabilityLines));
            return false;
        }
        m_capabilities << line.split(' ').value(0).toUpper();
    }
    return false;
}

bool Pop3Connection::startTls()
{
    send("STLS");
    QByteArray text;
    const Status status = readStatus(&text);
    if (status == Status::Err)
        fail(QStringLiteral("TLS failure: the server offered STLS but refused it: ") + QString::fromUtf8(text));
    if (status != Status::Ok)
        return false;
    m_socket->startClientEncryption();
    if (!waitFor([this] { return m_socket->isEncrypted(); }, ConnectTimeoutMs))
        return false;
    if (!m_socket->isEncrypted()) {
        fail(socketFailure());
        return false;
    }
    return true;
}

bool Pop3Connection::login(const QString& user, const QString& password)
{
    // A line break in either would let the text send commands of its own.
    for (const QString& text : {user, password}) {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0))) {
            fail(QStringLiteral("login refused: the login or password holds a line break"));
            return false;
        }
    }
    QByteArray text;
    send("USER " + user.toUtf8());
    Status status = readStatus(&text);
    if (status == Status::Ok) {
        send("PASS " + password.toUtf8());
        status = readStatus(&text);
    }
    if (status == Status::Err)
        fail(QStringLiteral("login refused: ") + QString::fromUtf8(text));
    return status == Status::Ok;
}

bool Pop3Connection::quit(bool waitForReply)
{
    if (m_failed)
        return false;
    send("QUIT");
    bool ok = true;
    if (waitForReply)
        ok = readStatus() == Status::Ok;
    if (m_failed)
        return false;
    // Let the QUIT reach the server before the socket goes away.
    m_sinceData.restart();
    m_socket->disconnectFromHost();
    waitFor([this] { return m_socket->state() == QAbstractSocket::UnconnectedState; }, m_timeoutMs);
    return ok;
}

void Pop3Connection::drop()
{
    if (m_socket)
        m_socket->abort();
}
