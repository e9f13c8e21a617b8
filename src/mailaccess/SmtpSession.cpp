/*
 * Delivers a batch of messages over one SMTP connection and returns for each whether the server
 * took it or why not. send() connects and then runs a local event loop, in which socket and timer
 * signals drive the session. command() sends a line and sets m_state to the answer it awaits;
 * onReadyRead() assembles replies, and reply() picks the next step from that state. The path is
 * greeting, EHLO, perhaps STARTTLS and a second EHLO, login, the messages one after another, then
 * QUIT. Once connecting has begun, every end goes through finish(), which fills in the remaining
 * reasons and lets send() return.
 */
#include "SmtpSession.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// A line break inside a value would let it send commands of its own.
bool isOneLine(const QString& text)
{
    // A NUL is refused as well: AUTH PLAIN separates login and password with it, so one inside the
    // login would shift the password.
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

// The message with CR LF line ends and every line that starts with "." doubled (RFC 5321
// 4.5.2), then the end-of-data line.
QByteArray dataBlock(const QByteArray& content)
{
    QByteArray out;
    out.reserve(content.size() + content.size() / 32 + 8);
    qsizetype start = 0;
    // A last line without a line break still gets CR LF, and a final line break adds no empty
    // line. ".a", LF, "b" becomes "..a", CR LF, "b", CR LF, then the closing "." line.
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        QByteArray line = content.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('.'))
            out += '.';
        out += line;
        out += "\r\n";
        start = end + 1;
    }
    out += ".\r\n";
    return out;
}

QString replyWords(int code, const QByteArray& text)
{
    // The server's text is put in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1 %2").arg(code).arg(QString::fromUtf8(text.left(300)).trimmed());
}

} // namespace

SmtpSession::SmtpSession(SmtpSettings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings))
{
    m_silence.setSingleShot(true);
    m_grace.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &SmtpSession::onTimeout);
    connect(&m_grace, &QTimer::timeout, this, [this] { finish(SmtpResult::Cancelled); });
}

SmtpSession::~SmtpSession()
{
    if (m_socket)
        m_socket->abort();
}

QString SmtpSession::serverName() const
{
    return QStringLiteral("%1:%2").arg(m_settings.host).arg(m_settings.port);
}

SmtpResult SmtpSession::send(const QList<SmtpMessage>& messages)
{
    m_messages = messages;
    m_index = 0;
    m_cancelled = false;
    m_result = SmtpResult();
    m_result.sent.fill(false, messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        m_result.reasons.append(QString());
    // With nothing to send no connection is made, and finished() is not emitted.
    if (messages.isEmpty()) {
        m_result.outcome = SmtpResult::Done;
        return m_result;
    }
    // A bad setting would spoil every message, so it ends the batch here. Recipients are tested
    // one by one in nextMessage(), where a bad one costs only its own message.
    for (const QString& text : {m_settings.host, m_settings.login, m_settings.password, m_settings.from}) {
        if (!isOneLine(text)) {
            finish(SmtpResult::Failed, QStringLiteral("a setting of the SMTP server holds a line break"));
            return m_result;
        }
    }

    m_socket = std::make_unique<QSslSocket>();
    if (!m_settings.caCertificates.isEmpty()) {
        QSslConfiguration config = m_socket->sslConfiguration();
        config.addCaCertificates(m_settings.caCertificates);
        m_socket->setSslConfiguration(config);
    }
    m_socket->setPeerVerifyName(m_settings.host);
    connect(m_socket.get(), &QIODevice::readyRead, this, &SmtpSession::onReadyRead);
    connect(m_socket.get(), &QSslSocket::encrypted, this, &SmtpSession::onEncrypted);
    connect(m_socket.get(), &QAbstractSocket::errorOccurred, this, &SmtpSession::onSocketError);
    connect(m_socket.get(), &QSslSocket::sslErrors, this, &SmtpSession::onSslErrors);
    // The address actually reached decides, not the name typed. The check runs before the greeting
    // is answered, so no login has been sent yet.
    connect(m_socket.get(), &QAbstractSocket::connected, this, [this] {
        // Without encryption only a server on this computer: nothing leaves it in the clear.
        if (m_settings.encryption == MailEncryption::None && !m_socket->peerAddress().isLoopback())
            finish(SmtpResult::Failed, QStringLiteral("the server is not on this computer, and mail is sent "
                                                      "without encryption only to this computer; nothing was sent"));
    });

    m_state = State::Connecting;
    m_silence.start(m_settings.timeoutMs);
    // With TLS on connect the state stays Connecting until onEncrypted(); otherwise the greeting
    // is the next thing to expect.
    if (m_settings.encryption == MailEncryption::Tls)
        m_socket->connectToHostEncrypted(m_settings.host, quint16(m_settings.port));
    else
        m_socket->connectToHost(m_settings.host, quint16(m_settings.port));
    if (m_settings.encryption != MailEncryption::Tls)
        m_state = State::Greeting;

    QEventLoop loop;
    connect(this, &SmtpSession::finished, &loop, &QEventLoop::quit);
    if (m_state != State::Finished)
        loop.exec();
    return m_result;
}

void SmtpSession::cancel()
{
    if (m_state == State::Finished || m_state == State::Idle || m_cancelled)
        return;
    // In DataEnd the flag is read by reply() once the answer has been recorded; without an answer
    // m_grace ends the wait.
    m_cancelled = true;
    // The server holds the whole message: its answer says whether it was taken.
    if (m_state == State::DataEnd)
        m_grace.start(m_settings.cancelGraceMs);
    else
        finish(SmtpResult::Cancelled);
}

void SmtpSession::finish(SmtpResult::Outcome outcome, const QString& error)
{
    // The first outcome stands. The state changes before abort() below, whose signals could
    // otherwise lead back here through onSocketError().
    if (m_state == State::Finished)
        return;
    m_state = State::Finished;
    m_silence.stop();
    m_grace.stop();
    m_result.outcome = outcome;
    m_result.error = error;
    const QString left = outcome == SmtpResult::Cancelled ? QStringLiteral("sending was cancelled")
                         : outcome == SmtpResult::Failed  ? error
                                                          : QString();
    // Only messages neither sent nor given a reason of their own get the common one. If the
    // connection breaks at the third of four, with the first sent and the second refused, the
    // third and fourth get it.
    for (qsizetype i = 0; i < m_result.sent.size(); ++i)
        if (!m_result.sent[i] && m_result.reasons[i].isEmpty())
            m_result.reasons[i] = left;
    if (m_socket)
        m_socket->abort();
    emit finished();
}

void SmtpSession::command(const QByteArray& line, State next)
{
    m_state = next;
    m_socket->write(line + "\r\n");
    m_silence.start(m_settings.timeoutMs);
}

void SmtpSession::onReadyRead()
{
    // Any bytes restart the timer, so it limits silence and not the length of the session.
    m_silence.start(m_settings.timeoutMs);
    m_buffer += m_socket->readAll();
    for (;;) {
        if (m_state == State::Finished)
            return;
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        m_replyLines.append(line);
        // A hyphen after the code means that more lines follow: "250-SIZE" continues, while "250
        // OK" and a bare "250" end the reply.
        const bool last = line.size() < 4 || line[3] != '-';
        if (!last)
            continue;
        const QList<QByteArray> lines = std::exchange(m_replyLines, {});
        bool ok = false;
        // The last line's code stands for the whole reply. "HTTP/1.1" gives "HTT", which is no
        // number, so a web server is reported as not speaking SMTP.
        const int code = line.left(3).toInt(&ok);
        if (!ok || code < 200 || code > 599) {
            finish(SmtpResult::Failed, QStringLiteral("the server %1 does not speak SMTP (it said \"%2\")")
                                           .arg(serverName(), QString::fromUtf8(line.left(80))));
            return;
        }
        reply(code, line.mid(4), lines);
    }
    if (m_buffer.size() > SmtpLimits::MaxReplyBytes)
        finish(SmtpResult::Failed, QStringLiteral("the server %1 sent a reply without end").arg(serverName()));
}

void SmtpSession::reply(int code, const QByteArray& text, const QList<QByteArray>& lines)
{
    // Integer division keeps the first digit, so 250 and 251 are both positive. Steps with one
    // right answer, such as 220, 235, 334 or 354, compare the full code.
    const bool positive = code / 100 == 2;
    switch (m_state) {
    case State::Greeting:
        if (code != 220)
            return finish(
                SmtpResult::Failed,
                QStringLiteral("the server %1 refused the connection: %2").arg(serverName(), replyWords(code, text)));
        return ehlo();
    case State::Ehlo:
        if (!positive)
            return finish(
                SmtpResult::Failed,
                QStringLiteral("the server %1 refused the greeting: %2").arg(serverName(), replyWords(code, text)));
        return afterEhlo(lines);
    case State::StartTls:
        if (code != 220)
            return finish(SmtpResult::Failed,
                          QStringLiteral("TLS failure: the server %1 offered STARTTLS but refused it: %2; the login "
                                         "and password were not sent")
                              .arg(serverName(), replyWords(code, text)));
        // No reply is awaited during the handshake; onEncrypted() carries on with a new EHLO.
        m_state = State::Handshake;
        // Nothing sent before the handshake may count as said over TLS (RFC 3207 6).
        m_buffer.clear();
        m_replyLines.clear();
        m_socket->startClientEncryption();
        return;
    case State::Auth:
    case State::AuthLoginPassword:
        return code == 235 ? nextMessage() : loginRefused(code, text);
    // Each 334 asks for the next value: first the login, then the password, both in base64. The
    // wording of the prompts is not read.
    case State::AuthLogin:
        if (code != 334)
            return loginRefused(code, text);
        return command(m_settings.login.toUtf8().toBase64(), State::AuthLoginUser);
    case State::AuthLoginUser:
        if (code != 334)
            return loginRefused(code, text);
        return command(m_settings.password.toUtf8().toBase64(), State::AuthLoginPassword);
    case State::MailFrom:
        if (!positive)
            return messageRefused(
                QStringLiteral("the server refused the sender %1: %2").arg(m_settings.from, replyWords(code, text)),
                true);
        return command("RCPT TO:<" + m_messages[m_index].recipient.toUtf8() + '>', State::RcptTo);
    case State::RcptTo:
        if (!positive)
            return messageRefused(QStringLiteral("the server refused the recipient: %1").arg(replyWords(code, text)),
                                  true);
        return command("DATA", State::Data);
    case State::Data:
        if (code != 354)
            return messageRefused(QStringLiteral("the server refused the message: %1").arg(replyWords(code, text)),
                                  true);
        // The state is set by hand because dataBlock() already ends with CR LF, and command()
        // would add another.
        m_state = State::DataEnd;
        m_socket->write(dataBlock(m_messages[m_index].content));
        m_silence.start(m_settings.timeoutMs);
        return;
    // The reply to the data ends the transaction, so a refusal here needs no RSET. The result is
    // recorded before a pending cancel is honoured, so a message the server took counts as sent.
    case State::DataEnd:
        if (positive)
            m_result.sent[m_index] = true;
        else
            m_result.reasons[m_index] =
                QStringLiteral("the server refused the message: %1").arg(replyWords(code, text));
        ++m_index;
        if (m_cancelled)
            return finish(SmtpResult::Cancelled);
        return nextMessage();
    case State::Reset:
        ++m_index;
        return nextMessage();
    case State::Quit:
        return finish(SmtpResult::Done);
    default:
        return; // nothing was asked: an answer out of turn is ignored
    }
}

// Runs a second time after a STARTTLS handshake, since the first answer came in the clear.
void SmtpSession::ehlo()
{
    // The address literal of this end: a name the server can always check (RFC 5321 4.1.3).
    const QHostAddress local = m_socket->localAddress();
    const QString literal = local.protocol() == QAbstractSocket::IPv6Protocol
                                ? QStringLiteral("[IPv6:%1]").arg(local.toString())
                                : QStringLiteral("[%1]").arg(local.toString());
    command("EHLO " + literal.toLatin1(), State::Ehlo);
}

void SmtpSession::afterEhlo(const QList<QByteArray>& lines)
{
    m_startTlsOffered = false;
    m_authMechanisms.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].mid(4).trimmed().toUpper().split(' ');
        if (words.value(0) == "STARTTLS")
            m_startTlsOffered = true;
        else if (words.value(0) == "AUTH")
            m_authMechanisms = words.mid(1);
    }
    // After the handshake isEncrypted() is true, so the second EHLO goes on to the login. A server
    // without STARTTLS ends the session; there is no fallback to plain text.
    if (m_settings.encryption == MailEncryption::StartTls && !m_socket->isEncrypted()) {
        if (!m_startTlsOffered)
            return finish(SmtpResult::Failed,
                          QStringLiteral("TLS failure: the server %1 does not offer STARTTLS, which the chosen "
                                         "encryption needs; the login and password were not sent")
                              .arg(serverName()));
        return command("STARTTLS", State::StartTls);
    }
    authenticate();
}

// By now the link is encrypted or ends on this computer: afterEhlo() and the connected handler in
// send() see to that. An empty login skips authentication.
void SmtpSession::authenticate()
{
    if (m_settings.login.isEmpty())
        return nextMessage();
    if (m_authMechanisms.contains("PLAIN")) {
        // The empty first field is the authorisation identity. Login "ann" and password "pw" give
        // NUL, ann, NUL, pw: 7 bytes before base64.
        const QByteArray token = '\0' + m_settings.login.toUtf8() + '\0' + m_settings.password.toUtf8();
        return command("AUTH PLAIN " + token.toBase64(), State::Auth);
    }
    if (m_authMechanisms.contains("LOGIN"))
        return command("AUTH LOGIN", State::AuthLogin);
    finish(SmtpResult::Failed,
           QStringLiteral("the server %1 offers no login the program knows (PLAIN or LOGIN)%2; the password was "
                          "not sent")
               .arg(serverName(), m_socket->isEncrypted() ? QString() : QStringLiteral(" without encryption")));
}

void SmtpSession::loginRefused(int code, const QByteArray& text)
{
    // A 5xx is a lasting refusal; a 4xx such as 454 is temporary and does not mark the login as
    // refused.
    m_result.loginRefused = code / 100 == 5;
    finish(SmtpResult::Failed, QStringLiteral("the server %1 refused the login \"%2\": %3. Check the login and "
                                              "password of the SMTP server under Mailing agents")
                                   .arg(serverName(), m_settings.login, replyWords(code, text)));
}

void SmtpSession::nextMessage()
{
    if (m_cancelled)
        return finish(SmtpResult::Cancelled);
    if (m_index >= m_messages.size())
        return command("QUIT", State::Quit);
    // A ">" would close the address early and turn the rest into parameters of the command. Such a
    // message is passed over without asking the server anything.
    if (!isOneLine(m_messages[m_index].recipient) || m_messages[m_index].recipient.contains(u'>')) {
        m_result.reasons[m_index] = QStringLiteral("the recipient address is not one plain address");
        ++m_index;
        return nextMessage();
    }
    command("MAIL FROM:<" + m_settings.from.toUtf8() + '>', State::MailFrom);
}

void SmtpSession::messageRefused(const QString& reason, bool reset)
{
    // m_index stays on this message until the RSET reply comes. RSET drops the transaction already
    // begun, so that the next MAIL FROM starts afresh.
    m_result.reasons[m_index] = reason;
    if (reset)
        command("RSET", State::Reset);
}

void SmtpSession::onEncrypted()
{
    // With TLS on connect the server's greeting follows the handshake. After STARTTLS it does not
    // greet again, so this end must speak first.
    if (m_state == State::Connecting) {
        m_state = State::Greeting;
        return;
    }
    if (m_state == State::Handshake)
        ehlo(); // RFC 3207 4.2: what was learnt before TLS is forgotten
}

// Qt lets the handshake fail unless ignoreSslErrors() is called before this slot returns.
// JudgeCertificate() gives None only when the pinned certificate matches and covers every error.
void SmtpSession::onSslErrors(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors)
        m_tlsErrors << error.errorString();
    const QSslCertificate presented = m_socket->peerCertificate();
    const CertificateRefusal::Kind kind = JudgeCertificate(errors, presented, m_settings.pinnedCertificate);
    if (kind == CertificateRefusal::None) {
        m_tlsErrors.clear();
        m_socket->ignoreSslErrors();
        return;
    }
    // Kept for the caller and for socketFailure(), which runs when the failed handshake reaches
    // onSocketError().
    m_result.certificate = {kind, presented, m_tlsErrors};
}

void SmtpSession::onSocketError()
{
    if (m_state == State::Finished)
        return;
    if (m_state == State::Quit)
        return finish(SmtpResult::Done); // some servers close before their "221"
    finish(SmtpResult::Failed, socketFailure());
}

QString SmtpSession::socketFailure() const
{
    const QString errors = m_tlsErrors.join(QStringLiteral("; "));
    // The certificate verdict comes first, because the socket itself would report only a failed
    // handshake.
    switch (m_result.certificate.kind) {
    case CertificateRefusal::Untrusted:
        return QStringLiteral("TLS failure: the certificate of the server %1 is not trusted (%2); nothing was sent")
            .arg(serverName(), errors);
    case CertificateRefusal::Changed:
        return QStringLiteral("TLS failure: the certificate of the server %1 has changed since it was trusted (%2); "
                              "nothing was sent")
            .arg(serverName(), errors);
    case CertificateRefusal::Invalid:
        return QStringLiteral("TLS failure: the certificate of the server %1 is not valid (%2); nothing was sent")
            .arg(serverName(), errors);
    case CertificateRefusal::None:
        break;
    }
    switch (m_socket->error()) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("the SMTP server host \"%1\" was not found").arg(m_settings.host);
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("the SMTP server %1 refused the connection").arg(serverName());
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("TLS failure with the server %1: %2").arg(serverName(), m_socket->errorString());
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("the SMTP server %1 closed the connection").arg(serverName());
    default:
        return QStringLiteral("the connection to the SMTP server %1 failed: %2")
            .arg(serverName(), m_socket->errorString());
    }
}

void SmtpSession::onTimeout()
{
    // The whole message was handed over, so the server may have taken it. The reason is set before
    // finish(), which fills only empty ones and so keeps it.
    if (m_state == State::DataEnd)
        m_result.reasons[m_index] = QStringLiteral("the server did not confirm that it took the message");
    finish(SmtpResult::Failed, QStringLiteral("the SMTP server %1 did not answer within %2 seconds")
                                   .arg(serverName())
                                   .arg(m_settings.timeoutMs / 1000.0));
}
