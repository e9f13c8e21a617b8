/*
 * Fetches one tag reply over HTTP or HTTPS with a hand-written GET on a QSslSocket, and builds and
 * checks the address for it. TagServiceClient::get() blocks its caller in a local event loop while
 * socket signals hand the bytes to a ResponseReader, which parses them piece by piece and stops at
 * fixed size bounds. The first of reply, socket error or deadline ends the loop, and cancel() can
 * end it from a slot that runs meanwhile. The outcome is worked out only afterwards, from the
 * reader's state and the way the loop ended. TagServiceBaseProblem() has to be asked before an
 * account identifier goes into a request, as get() does not repeat its check.
 */
#include "mailaccess/TagService.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace {

// The reply is one word; a server sending more than this is not the tag service.
constexpr qint64 MaxReplyBytes = 64 * 1024;

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The server's own words, as text safe to show: printable ASCII only, and not much of it.
QString displayable(const QByteArray& bytes)
{
    QString text;
    // Bytes from 0x80 up fail one of the two comparisons whether char is signed or not, so they
    // turn into "?" like control characters.
    for (const char c : bytes.left(100))
        text += c >= 0x20 && c < 0x7f ? QChar(QLatin1Char(c)) : QChar(u'?');
    return text.trimmed();
}

// Reads one HTTP/1.1 response from the bytes as they come, holding at most one unfinished line
// of the head and the body up to MaxReplyBytes. Whatever breaks a bound ends it with a reason.
class ResponseReader
{
public:
    // A plain reply runs StatusLine, Headers, Body, Done. A chunked one goes round ChunkSize,
    // ChunkData and ChunkEnd and leaves through Trailers. Done and Broken are final: feed() and
    // closed() change nothing after them.
    enum State { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Broken };

    State state() const { return m_state; }
    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    const QByteArray& body() const { return m_body; }
    QString problem() const { return m_problem; } // Broken: what the server did, after "The ... at host "
    bool tooLong() const { return m_tooLong; }

    // Bytes may be cut anywhere: what step() cannot use yet stays in m_pending and is joined with
    // the next read.
    void feed(const QByteArray& bytes)
    {
        m_pending += bytes;
        while (m_state != Done && m_state != Broken && step()) {
        }
    }
    // The server closed the connection: the end of a body without a length, else too early.
    void closed()
    {
        // m_remaining is negative in Body only when the server gave no length, and then closing is
        // the regular end of the reply.
        if (m_state == Body && m_remaining < 0)
            m_state = Done;
        else if (m_state != Done && m_state != Broken)
            fail(QStringLiteral("closed the connection before its reply was complete."));
    }

private:
    // Takes one line or one run of data; true means that another step may get further with the
    // bytes at hand.
    bool step()
    {
        switch (m_state) {
        case StatusLine:
        case Headers:
        case Trailers:
        case ChunkSize:
        case ChunkEnd: {
            QByteArray line;
            if (!takeLine(line))
                return false;
            return headLine(line);
        }
        case Body:
        case ChunkData: {
            const qint64 take = m_remaining < 0 ? m_pending.size() : std::min<qint64>(m_remaining, m_pending.size());
            // Checked before appending, so m_body never grows past the bound, however many chunks
            // it comes in.
            if (m_body.size() + take > MaxReplyBytes) {
                m_tooLong = true;
                return fail(QStringLiteral("sent a reply longer than %1 bytes.").arg(MaxReplyBytes));
            }
            m_body += m_pending.left(take);
            m_pending.remove(0, take);
            if (m_remaining >= 0) {
                m_remaining -= take;
                // A body with a length is complete here, while a chunk is still followed by a line
                // break that ChunkEnd must consume.
                if (m_remaining == 0)
                    m_state = m_state == Body ? Done : ChunkEnd;
            }
            // In Body everything pending has just been taken, so only new bytes can help. After a
            // chunk, the leftover bytes are the next line and the loop goes on.
            return !m_pending.isEmpty() && m_state != Body;
        }
        case Done:
        case Broken:
            break;
        }
        return false;
    }

    // One line of the head, of a chunk's size or of the trailers, without its line break.
    bool takeLine(QByteArray& line)
    {
        const qsizetype end = m_pending.indexOf('\n');
        // An unfinished line is measured too; otherwise a server that never sends a line break
        // could make m_pending grow without end.
        if (end < 0 ? m_pending.size() > TagServiceMaxHeaderLineBytes : end > TagServiceMaxHeaderLineBytes)
            return fail(QStringLiteral("sent a header line longer than %1 bytes.").arg(TagServiceMaxHeaderLineBytes));
        if (end < 0)
            return false;
        // The sum is never reset: it covers interim answers, chunk size lines and trailers as well
        // as the headers. A chunk's closing CR LF alone adds 2.
        m_headBytes += end + 1;
        if (m_headBytes > TagServiceMaxHeaderBytes)
            return fail(QStringLiteral("sent headers longer than %1 bytes in all.").arg(TagServiceMaxHeaderBytes));
        line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return true;
    }

    bool headLine(const QByteArray& line)
    {
        switch (m_state) {
        case StatusLine: {
            // "HTTP/1.1 200 OK"
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            // value(1) gives an empty array when the line has no second word, so toInt() fails
            // instead of reading out of range; the size check below guards parts[1] later.
            m_status = parts.value(1).toInt(&ok);
            if (!line.startsWith("HTTP/1.") || parts.size() < 2 || !ok || m_status < 100 || m_status > 999)
                return fail(QStringLiteral("did not answer as a web server does."));
            // For "HTTP/1.1 200 OK" this is mid(8 + 3 + 2), which leaves "OK"; a line that ends
            // after the status leaves an empty reason.
            m_reason = line.mid(parts[0].size() + parts[1].size() + 2);
            m_state = Headers;
            return true;
        }
        case Headers:
            if (!line.isEmpty())
                return header(line);
            // Length and chunking belong to the interim answer and are forgotten, but the line and
            // byte counts run on, so endless interim answers still hit a bound.
            if (m_status < 200) { // an interim answer: the real one follows
                m_state = StatusLine;
                m_contentLength = -1;
                m_chunked = false;
                return true;
            }
            // Chunking takes precedence over a Content-Length. Without either, m_remaining becomes
            // -1 and the body lasts until the connection closes.
            if (m_chunked) {
                m_state = ChunkSize;
            } else {
                m_state = Body;
                m_remaining = m_contentLength;
                if (m_remaining == 0)
                    m_state = Done;
            }
            return true;
        case ChunkSize: {
            bool ok = false;
            const qint64 size = line.left(line.indexOf(';')).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return fail(QStringLiteral("did not answer as a web server does."));
            // Refuses an oversized chunk before its data is read; the total over several chunks is
            // checked in step().
            if (size > MaxReplyBytes) {
                m_tooLong = true;
                return fail(QStringLiteral("sent a reply longer than %1 bytes.").arg(MaxReplyBytes));
            }
            m_remaining = size;
            m_state = size == 0 ? Trailers : ChunkData;
            return true;
        }
        case ChunkEnd:
            if (!line.isEmpty())
                return fail(QStringLiteral("did not answer as a web server does."));
            m_state = ChunkSize;
            return true;
        case Trailers:
            // An empty line ends the reply. The other trailer lines are dropped, but count towards
            // the same limit as the headers.
            if (line.isEmpty())
                m_state = Done;
            else if (++m_headerLines > TagServiceMaxHeaderLines)
                return fail(QStringLiteral("sent more than %1 header lines.").arg(TagServiceMaxHeaderLines));
            return true;
        default:
            return false;
        }
    }

    bool header(const QByteArray& line)
    {
        if (++m_headerLines > TagServiceMaxHeaderLines)
            return fail(QStringLiteral("sent more than %1 header lines.").arg(TagServiceMaxHeaderLines));
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true; // a folded or odd line: nothing this client needs
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            m_contentLength = value.toLongLong(&ok);
            if (!ok || m_contentLength < 0)
                return fail(QStringLiteral("did not answer as a web server does."));
            // An announced length over the bound ends the reading at once, without waiting for the
            // body.
            if (m_contentLength > MaxReplyBytes) {
                m_tooLong = true;
                return fail(QStringLiteral("sent a reply longer than %1 bytes.").arg(MaxReplyBytes));
            }
        } else if (name == "transfer-encoding") {
            m_chunked = value.toLower().contains("chunked");
        }
        return true;
    }

    // Returns false so that callers can pass it straight on, which also stops the loop in feed().
    bool fail(const QString& problem)
    {
        m_problem = problem;
        m_state = Broken;
        m_pending.clear();
        return false;
    }

    State m_state = StatusLine;
    QByteArray m_pending;
    qint64 m_headBytes = 0;
    int m_headerLines = 0;
    int m_status = 0;
    QByteArray m_reason;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    qint64 m_remaining = -1; // the body or chunk still to come; -1: up to the end of the connection
    QByteArray m_body;
    QString m_problem;
    bool m_tooLong = false;
};

} // namespace

QString TagServiceBaseProblem(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return QStringLiteral("\"%1\" is not a web address.").arg(base.toString());
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(base.host())))
        return {};
    return QStringLiteral("The tag web service address \"%1\" must begin with https:// (plain http is only "
                          "used on this computer), so that your account identifier is not sent unencrypted.")
        .arg(base.toString());
}

QUrl TagServiceAddress(const QUrl& base, const QString& accountId, const QString& tag)
{
    QUrl url;
    url.setScheme(base.scheme());
    url.setAuthority(base.authority());
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + TagServicePath);
    // Encoding each value by itself keeps its "&" or "=" from being read as a separator: "a&b"
    // becomes "a%26b".
    const QByteArray query =
        "regCode=" + QUrl::toPercentEncoding(accountId) + "&&regTag=" + QUrl::toPercentEncoding(tag);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString TagServiceHost(const QUrl& base)
{
    return base.port() < 0 ? base.host() : base.host() + QLatin1Char(':') + QString::number(base.port());
}

TagServiceClient::TagServiceClient(QObject* parent) : QObject(parent) {}

// Handles one request at a time: m_socket, m_loop and m_cancelled describe the running call, so a
// slot run by the local loop must not start another on the same object.
TagServiceResult TagServiceClient::get(const QUrl& url, const TagServiceOptions& options)
{
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QString host = url.host();
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    // QUrl::host() gives an IPv6 address without brackets, so they are put back, as in
    // "[::1]:8080"; other names go out in their ASCII form. The port appears only when the address
    // states one.
    const QByteArray hostHeader = (host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : QUrl::toAce(host))
                                  + (url.port() < 0 ? QByteArray() : ':' + QByteArray::number(url.port()));
    const QByteArray request = "GET " + target
                               + " HTTP/1.1\r\n"
                                 "Host: "
                               + hostHeader
                               + "\r\n"
                                 "User-Agent: "
                               + TagServiceUserAgent
                               + "\r\n"
                                 "Accept: "
                               + TagServiceAccept
                               + "\r\n"
                                 "Connection: close\r\n"
                                 "\r\n";

    QSslSocket socket;
    // Connects directly, whatever proxy is set for the application.
    socket.setProxy(QNetworkProxy::NoProxy);
    // Qt's own buffer holds no more than the reader takes at a time.
    socket.setReadBufferSize(64 * 1024);
    m_socket = &socket;
    m_cancelled = false;

    enum class End { None, Read, TimedOut, SocketError } end = End::None;
    QString socketError;
    QStringList certificateErrors;
    ResponseReader reader;
    QEventLoop loop;
    // The first ending counts; for instance, the disconnect after a complete reply changes
    // nothing.
    const auto finish = [&](End how) {
        if (end != End::None)
            return;
        end = how;
        loop.quit();
    };

    if (tls) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Replaces the default certificate authorities rather than adding to them.
        if (!options.caCertificates.isEmpty())
            ssl.setCaCertificates(options.caCertificates);
        socket.setSslConfiguration(ssl);
        socket.setPeerVerifyName(host);
        // The errors are only collected for the message. Nothing ignores them, so the handshake
        // fails and errorOccurred follows.
        connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                certificateErrors.append(error.errorString());
        });
        // Waits for the finished handshake, not just the connection, so the account identifier in
        // the request is only sent encrypted.
        connect(&socket, &QSslSocket::encrypted, &loop, [&] { socket.write(request); });
    } else {
        connect(&socket, &QSslSocket::connected, &loop, [&] { socket.write(request); });
    }
    connect(&socket, &QSslSocket::readyRead, &loop, [&] {
        reader.feed(socket.readAll());
        if (reader.state() == ResponseReader::Done || reader.state() == ResponseReader::Broken)
            finish(End::Read);
    });
    connect(&socket, &QSslSocket::disconnected, &loop, [&] {
        // Takes the last bytes before closed() judges whether the reply was complete.
        reader.feed(socket.readAll());
        reader.closed();
        finish(End::Read);
    });
    connect(&socket, &QSslSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // A server that closes after the connection was established may just have ended its reply,
        // so the reader decides. Closing during the TLS handshake counts as a failure to connect.
        if (error == QAbstractSocket::RemoteHostClosedError && (!tls || socket.isEncrypted())) {
            reader.feed(socket.readAll());
            reader.closed();
            return finish(End::Read);
        }
        socketError = certificateErrors.isEmpty() ? socket.errorString() : certificateErrors.join(QStringLiteral("; "));
        finish(End::SocketError);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, [&] { finish(End::TimedOut); });
    m_loop = &loop;

    if (tls)
        socket.connectToHostEncrypted(host, port);
    else
        socket.connectToHost(host, port);
    // Runs for the whole exchange and is not restarted when data arrives, so a slow trickle cannot
    // prolong it.
    deadline.start(options.timeoutMs);
    emit started();
    // A slot of started() may already have called cancel(). A quit() before exec() has no effect,
    // so the flags have to be checked first.
    if (end == End::None && !m_cancelled)
        loop.exec();
    deadline.stop();
    m_loop = nullptr;
    m_socket = nullptr;
    // Drops the signal connections, not the network one, so that abort() cannot call the lambdas
    // above once more.
    socket.disconnect();
    socket.abort();

    TagServiceResult result;
    const QString where = QStringLiteral("The tag web service at %1 ").arg(TagServiceHost(url));
    // Cancelling wins even over a reply that arrived in full.
    if (m_cancelled) {
        result.outcome = TagServiceResult::Cancelled;
    } else if (end == End::TimedOut) {
        // Dividing by 1000.0 keeps fractions: 1500 ms reads as "1.5 seconds".
        result.error = where + QStringLiteral("did not answer within %1 seconds.").arg(options.timeoutMs / 1000.0);
    } else if (end == End::SocketError) {
        result.error = where + QStringLiteral("could not be reached: %1").arg(socketError);
    } else if (reader.state() == ResponseReader::Broken) {
        // Comes before the status check, since a reply can break off after a good status such as
        // 200.
        result.error = where + reader.problem();
    } else if (reader.status() < 200 || reader.status() > 299) {
        // Our own words: the client's text would repeat the address with the account identifier.
        result.error = where
                       + QStringLiteral("answered with the HTTP status %1 %2.")
                             .arg(reader.status())
                             .arg(displayable(reader.reason()));
    } else {
        result.outcome = TagServiceResult::Replied;
        result.body = QString::fromUtf8(reader.body());
    }
    return result;
}

// Only marks the request and wakes the loop; get() itself closes the socket. Without a running
// get() it does nothing, and it leaves no mark on a later one.
void TagServiceClient::cancel()
{
    if (!m_socket)
        return;
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}
