#include "Pop3Connection.h"

#include "MimeReader.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// The reply text after "+OK " or "-ERR ".
QByteArray replyText(const QByteArray& line, int prefix)
{
    return line.mid(prefix).trimmed();
}

const QString GreetingContext = QStringLiteral("greeting");

} // namespace

QString ServerText(const QByteArray& bytes)
{
    const QByteArray cut = bytes.left(800);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(cut);
    if (utf8.hasError())
        text = QString::fromLatin1(cut);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::ReplacementCharacter)
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    if (text.size() > 200)
        text = text.left(199) + QChar(0x2026);
    return text;
}

std::unique_ptr<MailTransport> MailSessionEnvironment::transport() const
{
    if (makeTransport)
        return makeTransport();
    return std::make_unique<SocketTransport>();
}

Pop3Connection::Pop3Connection(const MailSessionLimits& limits, const MailSessionEnvironment& environment)
    : m_limits(limits), m_link(limits, environment), m_reader(limits.maxLineBytes)
{
}

Pop3Connection::~Pop3Connection() = default;

bool Pop3Connection::fillBuffer(qint64 deadline)
{
    QByteArray bytes;
    if (!m_link.receive(bytes, deadline))
        return false;
    m_reader.append(bytes);
    return true;
}

bool Pop3Connection::readLine(QByteArray& line)
{
    // A server that trickles a line byte by byte is never silent: the whole line has a deadline.
    const qint64 deadline = now() + m_link.timeoutMs();
    for (;;) {
        switch (m_reader.readLine(line)) {
        case Pop3ReplyReader::Step::Item:
            return true;
        case Pop3ReplyReader::Step::TooLong:
            fail(QStringLiteral("the server sent a line longer than %1 bytes").arg(m_limits.maxLineBytes));
            return false;
        case Pop3ReplyReader::Step::NeedMore:
            break;
        }
        if (m_reader.buffered() > 0 && now() > deadline) {
            fail(QStringLiteral("the server sent a reply line too slowly"));
            return false;
        }
        if (!fillBuffer(deadline))
            return false;
    }
}

bool Pop3Connection::readBody(MimeBuffer& out, qsizetype limit, QString* tooLarge, qint64 expectedBytes)
{
    Pop3ReplyReader::Body body;
    const qsizetype maxSeen = limit * SkipBytesFactor;
    // Silence ends a wait at once; a server that keeps sending a little gets time in proportion
    // to what it said it would send, so a trickle ends too.
    const qint64 expected = expectedBytes >= 0 ? std::min<qint64>(expectedBytes, limit) : limit;
    const qint64 allowedMs = m_link.timeoutMs() + expected * 1000 / std::max<qint64>(m_limits.slowestBytesPerSecond, 1);
    const qint64 deadline = now() + allowedMs;
    for (;;) {
        const Pop3ReplyReader::Step step = m_reader.readBody(&out, limit, maxSeen, body);
        if (step == Pop3ReplyReader::Step::Item)
            break;
        // A message that will be dropped anyway has nothing left to finish after Cancel.
        if (body.over != Pop3ReplyReader::Body::Over::No && cancelRequested()) {
            m_link.endByCancel();
            return false;
        }
        if (step == Pop3ReplyReader::Step::TooLong) {
            fail(QStringLiteral("the server sent a message that did not end within %1 bytes").arg(maxSeen));
            return false;
        }
        if (now() > deadline) {
            fail(QStringLiteral("the server sent a message too slowly: it had not ended after %1 seconds")
                     .arg(allowedMs / 1000));
            return false;
        }
        if (!fillBuffer(std::min(deadline + 1, now() + m_link.timeoutMs())))
            return false;
    }
    if (body.over == Pop3ReplyReader::Body::Over::No)
        return true;
    const QString reason = body.over == Pop3ReplyReader::Body::Over::Size
                               ? QStringLiteral("it is larger than %1 bytes").arg(limit)
                               : QStringLiteral("it has a line longer than %1 bytes").arg(m_limits.maxLineBytes);
    if (!tooLarge) {
        fail(QStringLiteral("the server sent a reply that cannot be read: ") + reason);
        return false;
    }
    *tooLarge = reason;
    return true;
}

void Pop3Connection::send(const QByteArray& command)
{
    m_link.write(command + "\r\n");
}

void Pop3Connection::flush()
{
    m_link.flush();
}

Pop3Connection::Status Pop3Connection::readStatus(QByteArray* text, const QString& context)
{
    QByteArray line;
    if (!readLine(line))
        return Status::Broken;
    if (line.startsWith("+OK")) {
        if (text)
            *text = replyText(line, 3);
        return Status::Ok;
    }
    if (line.startsWith("-ERR")) {
        if (text)
            *text = replyText(line, 4);
        return Status::Err;
    }
    // Not a reply at all: the dialogue is out of step (a message's line, a server going away).
    const QString what = context == GreetingContext ? context
                         : context.isEmpty()        ? QStringLiteral("answer")
                                                    : QStringLiteral("answer to ") + context;
    fail(QStringLiteral("the server's %1 is not a POP3 reply: %2").arg(what, ServerText(line)));
    return Status::Broken;
}

bool Pop3Connection::open(const QString& host, int port, const Pop3Security& security)
{
    if (!m_link.connect(host, port, security, DefaultPop3Encryption(port)))
        return false;
    const MailEncryption encryption = m_link.encryption();
    // A port that speaks TLS at once waits for the client's handshake and sends no greeting.
    if (encryption != MailEncryption::Tls)
        m_link.setNoAnswerText(QStringLiteral("the server sent no greeting in %1 seconds; a port that speaks TLS at "
                                              "once stays silent until TLS begins: if this port does, choose \"%2\" "
                                              "as this source's encryption")
                                   .arg(m_limits.connectTimeoutMs / 1000)
                                   .arg(Pop3EncryptionCaption(MailEncryption::Tls)));
    if (encryption != MailEncryption::Tls && !greetingIsNoTlsRecord())
        return false;
    m_link.setNoAnswerText(QString());

    QByteArray text;
    const Status greeting = readStatus(&text, GreetingContext);
    if (greeting == Status::Broken)
        return false;
    if (greeting == Status::Err) {
        fail(QStringLiteral("the server refused the connection: ") + ServerText(text));
        return false;
    }
    if (!readCapabilities() || !secure(security))
        return false;
    m_link.setTimeoutMs(m_limits.silenceTimeoutMs);
    // Without UTF8, some servers replace a message with raw UTF-8 headers by a notice.
    if (m_capabilities.contains("UTF8")) {
        send("UTF8");
        if (readStatus(nullptr, QStringLiteral("UTF8")) == Status::Broken)
            return false;
    }
    return true;
}

// What came first is a TLS record (a handshake or an alert, version 3.x), not a greeting: the
// port speaks TLS at once. Said at once, instead of waiting for a line that never comes.
bool Pop3Connection::greetingIsNoTlsRecord()
{
    const qint64 deadline = now() + m_link.timeoutMs();
    while (m_reader.buffered() < 2)
        if (!fillBuffer(deadline))
            return false;
    const QByteArray first = m_reader.peek(2);
    if ((first[0] == '\x16' || first[0] == '\x15') && first[1] == '\x03') {
        fail(QStringLiteral("TLS failure: the server began TLS at once instead of greeting, so this port speaks "
                            "TLS on connect, not \"%1\": choose \"%2\" as this source's encryption; the login and "
                            "password were not sent")
                 .arg(Pop3EncryptionCaption(m_link.encryption()), Pop3EncryptionCaption(MailEncryption::Tls)));
        return false;
    }
    return true;
}

// After the first CAPA: STLS when the source asks for it, and a server that does not offer it
// is left at once.
bool Pop3Connection::secure(const Pop3Security& security)
{
    if (m_link.encryption() != MailEncryption::StartTls || m_link.transport().isEncrypted())
        return true;
    if (m_capabilities.contains("STLS"))
        return startTls() && readCapabilities();
    return m_link.plainAllowed(security, "STLS", Pop3EncryptionCaption(MailEncryption::StartTls));
}

// A server without CAPA answers -ERR: it has no capabilities, so no STLS and no pipelining.
bool Pop3Connection::readCapabilities()
{
    m_capabilities.clear();
    m_capabilityLines.clear();
    send("CAPA");
    const Status status = readStatus(nullptr, QStringLiteral("CAPA"));
    if (status != Status::Ok)
        return status == Status::Err;
    for (QByteArray line; readLine(line);) {
        if (line == ".")
            return true;
        if (m_capabilities.size() >= MailLimits::MaxCapabilityLines) {
            fail(QStringLiteral("the server's capability list did not end after %1 lines")
                     .arg(MailLimits::MaxCapabilityLines));
            return false;
        }
        m_capabilities << line.split(' ').value(0).toUpper();
        m_capabilityLines << line.toUpper();
    }
    return false;
}

bool Pop3Connection::startTls()
{
    send("STLS");
    QByteArray text;
    const Status status = readStatus(&text, QStringLiteral("STLS"));
    if (status == Status::Err)
        fail(QStringLiteral("TLS failure: the server offered STLS but refused it: ") + ServerText(text));
    if (status != Status::Ok)
        return false;
    return m_link.startTls();
}

// What the user can do about a refused login, when the server tells.
QString Pop3Connection::loginAdvice(const QByteArray& text) const
{
    if (text.toUpper().startsWith("[LOGIN-DELAY]")) {
        for (const QByteArray& line : m_capabilityLines) {
            const QList<QByteArray> words = line.split(' ');
            bool ok = false;
            const qint64 seconds = words.value(1).toLongLong(&ok);
            if (words.value(0) == "LOGIN-DELAY" && ok && seconds > 0)
                return QStringLiteral(" (the server allows one login every %1 seconds: try again in %1 seconds)")
                    .arg(seconds);
        }
        return QStringLiteral(" (the server allows logins only now and then: try again in a few minutes)");
    }
    if (m_link.encryption() == MailEncryption::None && m_capabilities.contains("STLS")
        && !m_link.transport().isEncrypted())
        return QStringLiteral(" (the server offers STLS: choose \"%1\" as this source's encryption)")
            .arg(Pop3EncryptionCaption(MailEncryption::StartTls));
    return QString();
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
    Status status = readStatus(&text, QStringLiteral("USER"));
    if (status == Status::Ok) {
        send("PASS " + password.toUtf8());
        status = readStatus(&text, QStringLiteral("PASS"));
    }
    if (status == Status::Err)
        fail(QStringLiteral("login refused: ") + ServerText(text) + loginAdvice(text));
    return status == Status::Ok;
}

bool Pop3Connection::quit(bool waitForReply)
{
    if (failed())
        return false;
    send("QUIT");
    bool ok = true;
    if (waitForReply)
        ok = readStatus(nullptr, QStringLiteral("QUIT")) == Status::Ok;
    if (failed())
        return false;
    m_link.close();
    return ok;
}

void Pop3Connection::drop()
{
    m_link.abort();
}
