/*
 * Collects bytes per connection until a request head is complete, records and announces it, then
 * picks the behaviour: silence, headers without end, or one reply followed by a close. Plain and
 * TLS servers share this path, since both are held as a QTcpServer and only the set-up differs.
 * Reply settings are read anew for each request, so they can be changed between requests.
 */
#include "FakeTagService.h"

#include "TestCertificates.h"

#include <QSslServer>
#include <QTcpSocket>

namespace {

// Returns false so that a caller can report and leave in one statement; a null error discards the
// text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The value of one query parameter, decoded; the service's "&&" only adds an empty parameter.
QByteArray queryValue(const QByteArray& query, const QByteArray& name)
{
    // The first match wins, and the split is at the first '=', so a value may contain more of
    // them. A missing parameter and an empty one both give an empty result.
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0 && pair.left(eq) == name)
            return QByteArray::fromPercentEncoding(pair.mid(eq + 1));
    }
    return {};
}

} // namespace

FakeTagService::FakeTagService(QObject* parent) : QObject(parent) {}

FakeTagService::~FakeTagService() = default;

bool FakeTagService::listen(quint16 port, QString* error)
{
    return listenWith(std::make_unique<QTcpServer>(), port, error);
}

bool FakeTagService::listenTls(const QString& folder, QString* error)
{
    QSslKey key;
    // The certificate is kept in a member so a test can hand it to its client. On failure no new
    // server is made.
    if (!MakeTestCertificate(folder, &m_certificate, &key, error))
        return false;
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    server->setSslConfiguration(tls);
    return listenWith(std::move(server), 0, error);
}

bool FakeTagService::listenWith(std::unique_ptr<QTcpServer> server, quint16 port, QString* error)
{
    m_server = std::move(server);
    // With TLS this signal comes when the connection has joined the pending queue, after the
    // handshake; newConnection could fire before there is a socket to take.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &FakeTagService::onConnection);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return fail(error, m_server->errorString());
    return true;
}

int FakeTagService::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl FakeTagService::baseUrl() const
{
    // The scheme follows from the type of server held. Before any listen call this gives http and
    // port 0.
    const bool tls = dynamic_cast<QSslServer*>(m_server.get()) != nullptr;
    return QUrl(
        QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host()).arg(port()));
}

void FakeTagService::setReply(const QByteArray& body)
{
    // A separate flag, because an empty body is a valid fixed reply. The body is sent only while
    // the status is 200.
    m_fixed = true;
    m_fixedBody = body;
}

void FakeTagService::setStatus(int code, const QByteArray& reason)
{
    m_status = code;
    m_reason = reason;
}

void FakeTagService::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeTagService::onReadyRead(QTcpSocket* socket)
{
    // A head may arrive in parts, so the unfinished bytes are stored on the socket itself, which
    // keeps connections apart and frees them with it.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", buffer.mid(end + 4));
    const QByteArray head = buffer.left(end + 4);
    m_requests.append(head);
    // Emitted before the settings below are read, so a directly connected slot can still change
    // the answer to this very request.
    emit requestReceived(head);
    if (m_silent)
        return;
    if (m_endless != EndlessHeaders::None) {
        // The empty line that would end the headers is never written, so the client keeps reading
        // headers.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n");
        if (m_endless == EndlessHeaders::OneLine)
            socket->write("X-Padding: ");
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feedEndlessHeaders(socket); });
        // Over TLS the plain buffer empties into the encrypted one straight away, so progress
        // towards the client shows in this signal.
        if (auto* tls = qobject_cast<QSslSocket*>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, socket] { feedEndlessHeaders(socket); });
        feedEndlessHeaders(socket);
        return;
    }

    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QByteArrayList parts = requestLine.split(' ');
    QByteArray body;
    // The second word of the request line is the target: "GET /x?regCode=ID HTTP/1.1" gives
    // "/x?regCode=ID". A malformed line gives an empty target.
    if (m_status == 200)
        body = m_fixed ? m_fixedBody : serviceAnswer(parts.value(1));
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + ' ' + m_reason + "\r\n" + m_extraHeaders
                  + "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body);
    // Pending bytes are sent before the connection closes, matching the "Connection: close"
    // header.
    socket->disconnectFromHost();
}

// The account is judged before the tag. With account "ID" known, "?regCode=ID&&regTag=abc" gives
// "abc", an empty regTag gives "notag", and another regCode gives "noregcode" whatever its tag.
QByteArray FakeTagService::serviceAnswer(const QByteArray& target) const
{
    const qsizetype mark = target.indexOf('?');
    const QByteArray query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    const QString account = QString::fromUtf8(queryValue(query, "regCode"));
    const QByteArray tag = queryValue(query, "regTag");
    if (account.isEmpty() || !m_accounts.contains(account))
        return "noregcode";
    if (tag.isEmpty())
        return "notag";
    return tag;
}

void FakeTagService::feedEndlessHeaders(QTcpSocket* socket)
{
    // A little ahead of the client only: what it has not taken is not counted as sent.
    constexpr qint64 chunk = 16 * 1024;
    qint64 pending = socket->bytesToWrite();
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        pending += tls->encryptedBytesToWrite(); // the TLS layer takes everything at once
    // Refills only when at most 16384 bytes wait in both layers, so the sent count stays close to
    // what the client took.
    if (socket->state() != QAbstractSocket::ConnectedState || pending > chunk)
        return;
    // The total runs across connections and is not reset by a new mode. Once the limit is reached
    // nothing more is written, but the connection stays open.
    if (m_endlessSent >= m_endlessLimit) {
        return;
    }
    QByteArray bytes;
    if (m_endless == EndlessHeaders::OneLine) {
        bytes = QByteArray(chunk, 'a');
    } else {
        while (bytes.size() < chunk)
            bytes += "X-Padding-" + QByteArray::number(m_endlessSent + bytes.size()) + ": a\r\n";
    }
    m_endlessSent += bytes.size();
    socket->write(bytes);
}
