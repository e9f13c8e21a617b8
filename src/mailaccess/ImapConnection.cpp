/*
 * Drives one IMAP session over a MailLink. Commands go out under a running tag; received bytes
 * pass through fillBuffer() into the response reader, and read() hands out one parsed response at
 * a time. complete() and expectOk() loop on read() until a tagged answer comes, and opening, login
 * and logout are built on them. open() has to come before login(), which picks its method from the
 * capabilities learned there. A failure is kept in the link and makes later reads return false.
 * The free functions turn folder names, strings and UID lists into the bytes commands carry.
 */
#include "ImapConnection.h"

#include "Pop3Connection.h" // ServerText

#include <algorithm>

namespace {

const QString StartTlsCaption = QStringLiteral("STARTTLS");

} // namespace

// Printable ASCII stands for itself and '&' becomes "&-"; a run of other characters becomes one
// group of base64 over its UTF-16 units, high byte first. "Entwürfe" gives "Entw&APw-rfe", since ü
// is the bytes 00 FC and their base64 is "APw".
QByteArray ImapMailboxName(const QString& name)
{
    QByteArray out;
    QString pending; // characters waiting to be written in modified base64
    // Closes the run gathered so far. It has to run before each plain character to keep the order,
    // and once after the loop, or a name ending in a non-ASCII character would lose its tail.
    auto writePending = [&] {
        if (pending.isEmpty())
            return;
        QByteArray utf16;
        for (QChar c : pending) {
            utf16 += char(c.unicode() >> 8);
            utf16 += char(c.unicode() & 0xff);
        }
        QByteArray base64 = utf16.toBase64(QByteArray::OmitTrailingEquals);
        // Modified UTF-7 writes ',' where base64 has '/', a common folder separator; the padding
        // is left off because '-' already ends the group.
        base64.replace('/', ',');
        out += '&' + base64 + '-';
        pending.clear();
    };
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            writePending();
            out += u == '&' ? QByteArray("&-") : QByteArray(1, char(u));
        } else {
            pending += c;
        }
    }
    writePending();
    return out;
}

// The reverse of ImapMailboxName(). An '&' with no '-' after it means the name was not encoded
// this way, so the raw name is returned whole and the part decoded so far is dropped.
QString ImapMailboxText(const QByteArray& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != '&') {
            out += QLatin1Char(name[i]);
            continue;
        }
        const qsizetype end = name.indexOf('-', i + 1);
        if (end < 0)
            return QString::fromLatin1(name); // not modified UTF-7: shown as it is
        if (end == i + 1) {
            out += QLatin1Char('&');
        } else {
            QByteArray base64 = name.mid(i + 1, end - i - 1);
            base64.replace(',', '/');
            const QByteArray utf16 = QByteArray::fromBase64(base64);
            // Two bytes make one UTF-16 unit; an odd last byte is ignored.
            for (qsizetype j = 0; j + 1 < utf16.size(); j += 2)
                out += QChar(ushort((uchar(utf16[j]) << 8) | uchar(utf16[j + 1])));
        }
        // Leaves i on the closing '-', which the loop's own ++i then steps over.
        i = end;
    }
    return out;
}

// Escapes '"' and '\' with a backslash, so a"b becomes "a\"b" inside the outer quotes. On false,
// quoted holds a partial string that must not be sent.
bool ImapQuoted(const QByteArray& bytes, QByteArray& quoted)
{
    quoted = "\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f)
            return false;
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return true;
}

// Sorting and dropping duplicates first lets each run of consecutive UIDs collapse to
// "first:last": 9, 5, 3, 5, 6, 7, 8 gives "3,5:9". An empty list gives an empty set, which is no
// valid argument for a UID command.
QByteArray ImapUidSet(QList<quint32> uids)
{
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    QByteArray set;
    for (qsizetype i = 0; i < uids.size();) {
        qsizetype j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        if (!set.isEmpty())
            set += ',';
        set += QByteArray::number(uids[i]);
        if (j > i)
            set += ':' + QByteArray::number(uids[j]);
        i = j + 1;
    }
    return set;
}

ImapConnection::ImapConnection(const MailSessionLimits& limits, const MailSessionEnvironment& environment)
    : m_limits(limits), m_link(limits, environment),
      m_reader(ImapResponseReader::Limits{limits.maxLineBytes, limits.maxMessageBytes,
                                          qint64(limits.maxMessageBytes) * Pop3Connection::SkipBytesFactor})
{
}

ImapConnection::~ImapConnection() = default;

bool ImapConnection::fillBuffer(qint64 deadline)
{
    QByteArray bytes;
    if (!m_link.receive(bytes, deadline))
        return false;
    m_reader.append(bytes);
    return true;
}

// Asks the reader for a complete response and fetches more bytes until it has one. Alerts, BYE and
// capabilities are dealt with here, so they take effect whichever caller happens to be reading.
bool ImapConnection::read(ImapResponse& response)
{
    if (failed())
        return false;
    // A response that trickles is never silent: it has a deadline of its own, longer for each
    // literal in proportion to its size.
    qint64 deadline = now() + m_link.timeoutMs();
    bool extended = false; // for the literal under way
    for (;;) {
        const ImapResponseReader::Step step = m_reader.next(response);
        if (step == ImapResponseReader::Step::Item)
            break;
        if (step == ImapResponseReader::Step::Broken) {
            fail(QStringLiteral("the server's answer is not an IMAP response (%1)").arg(ServerText(m_reader.error())));
            return false;
        }
        const qint64 remaining = m_reader.literalRemaining();
        // The deadline is extended once per literal, when its size becomes known. With 100000
        // bytes outstanding and a slowest rate of 1000 bytes a second it moves to 100 seconds plus
        // the timeout from now. Extending on each pass would let a trickling server hold the
        // session open; the lower bound of 1 avoids a division by zero.
        if (remaining > 0 && !extended) {
            extended = true;
            deadline = std::max(deadline, now() + m_link.timeoutMs()
                                              + remaining * 1000 / std::max<qint64>(m_limits.slowestBytesPerSecond, 1));
        } else if (remaining == 0) {
            // The literal is complete, so another one in the same response may extend the deadline
            // again.
            extended = false;
        }
        // A literal that is dropped anyway has nothing left to finish after Cancel.
        if (m_reader.droppingLiteral() && cancelRequested()) {
            m_link.endByCancel();
            return false;
        }
        if (now() > deadline) {
            fail(QStringLiteral("the server sent a response too slowly"));
            return false;
        }
        // Each wait is also bounded by the silence timeout, because a large literal can push the
        // deadline much further away. The extra millisecond matches the check above, which fails
        // the read once the clock is past the deadline, not on it.
        if (!fillBuffer(std::min(deadline + 1, now() + m_link.timeoutMs())))
            return false;
    }
    if (response.code == "ALERT")
        m_alerts << ServerText(response.text);
    if (response.kind == ImapResponse::Kind::Untagged && response.isStatus("BYE") && !m_loggingOut) {
        fail(QStringLiteral("the server ended the session: ") + ServerText(response.text));
        return false;
    }
    // Capabilities in a response code mark the list as fresh, which spares login() a further
    // CAPABILITY command. An untagged CAPABILITY response replaces the list too but leaves the
    // flag alone.
    if (response.code == "CAPABILITY") {
        takeCapabilities(response.codeValues);
        m_capabilitiesFresh = true;
    } else if (response.name == "CAPABILITY")
        takeCapabilities(response.values);
    return true;
}

// Tags run Q1, Q2 and so on, so an answer can be matched to its command. The caller supplies a
// command that is already quoted and holds no line break.
QByteArray ImapConnection::send(const QByteArray& command)
{
    const QByteArray tag = 'Q' + QByteArray::number(m_nextTag++);
    m_link.write(tag + ' ' + command + "\r\n");
    return tag;
}

void ImapConnection::sendLine(const QByteArray& line)
{
    m_link.write(line + "\r\n");
}

// Returns at once when bytes are already buffered in the reader or the transport, as waiting for
// new activity would then overlook a response that has arrived. It consumes nothing; read() does
// that.
bool ImapConnection::waitForResponse(qint64 deadline)
{
    MailTransport& transport = m_link.transport();
    while (!failed() && m_reader.buffered() == 0 && transport.bytesAvailable() <= 0) {
        if (transport.gone()) {
            fail(m_link.transportFailure());
            return false;
        }
        if (now() >= deadline || m_link.cancelDue())
            return false;
        // Waits in slices of at most tickMs so that Cancel and a lost connection are noticed
        // between them, and of at least 1 ms so the loop does not spin.
        transport.waitForActivity(int(std::clamp<qint64>(deadline - now(), 1, m_limits.tickMs)));
    }
    return !failed();
}

void ImapConnection::flush()
{
    m_link.flush();
}

// Continuations go to untagged as well, not just untagged responses. With several commands queued,
// call this in the order of sending: a completion carrying another tag ends the session.
bool ImapConnection::complete(const QByteArray& tag, QByteArray* status, QByteArray* text,
                              const std::function<void(ImapResponse&)>& untagged)
{
    for (;;) {
        ImapResponse response;
        if (!read(response))
            return false;
        if (response.kind == ImapResponse::Kind::Tagged && response.tag == tag) {
            if (status)
                *status = response.status;
            if (text)
                *text = response.text;
            return true;
        }
        if (response.kind == ImapResponse::Kind::Tagged) {
            fail(QStringLiteral("the server answered a command that was not asked (%1)").arg(ServerText(response.tag)));
            return false;
        }
        if (untagged)
            untagged(response);
        // The callback may itself have failed the session; stop before reading on.
        if (failed())
            return false;
    }
}

bool ImapConnection::expectOk(const QByteArray& tag, const QString& context,
                              const std::function<void(ImapResponse&)>& untagged)
{
    QByteArray status, text;
    if (!complete(tag, &status, &text, untagged))
        return false;
    if (status == "OK")
        return true;
    fail(QStringLiteral("the server refused %1: %2").arg(context, ServerText(text)));
    return false;
}

// Replaces the whole list, so a capability the server no longer names is gone. Names are stored in
// upper case because offers() compares exactly, and entries past MaxCapabilityLines are dropped.
void ImapConnection::takeCapabilities(const QList<ImapValue>& values)
{
    m_capabilities.clear();
    for (const ImapValue& value : values) {
        if (value.kind == ImapValue::Kind::Atom && m_capabilities.size() < MailLimits::MaxCapabilityLines)
            m_capabilities << value.text.toUpper();
    }
}

bool ImapConnection::readCapabilities()
{
    return expectOk(send("CAPABILITY"), QStringLiteral("CAPABILITY"));
}

bool ImapConnection::open(const QString& host, int port, const Pop3Security& security)
{
    // Port 993 hands the link Tls and any other port StartTls; secure() later goes by the
    // encryption the link reports.
    if (!m_link.connect(host, port, security, port == 993 ? MailEncryption::Tls : MailEncryption::StartTls))
        return false;

    ImapResponse greeting;
    if (!read(greeting))
        return false;
    if (greeting.kind != ImapResponse::Kind::Untagged || !(greeting.isStatus("OK") || greeting.isStatus("PREAUTH"))) {
        fail(greeting.isStatus("BYE")
                 ? QStringLiteral("the server refused the connection: ") + ServerText(greeting.text)
                 : QStringLiteral("the server's greeting is not an IMAP greeting"));
        return false;
    }
    // read() has already taken capabilities that came inside the greeting, so the extra round trip
    // is made just when they did not. secure() needs them to look for STARTTLS.
    if (greeting.code != "CAPABILITY" && !readCapabilities())
        return false;
    if (!secure(security))
        return false;
    m_link.setTimeoutMs(m_limits.silenceTimeoutMs);
    return true;
}

// STARTTLS when the source asks for it. A server that does not offer it is left at once:
// whoever strips STARTTLS from the capabilities must not get the login.
bool ImapConnection::secure(const Pop3Security& security)
{
    // Nothing to upgrade when STARTTLS is not the chosen encryption or the transport is encrypted
    // already.
    if (m_link.encryption() != MailEncryption::StartTls || m_link.transport().isEncrypted())
        return true;
    if (offers("STARTTLS"))
        return startTls() && readCapabilities(); // capabilities from before TLS are not trusted
    return m_link.plainAllowed(security, "STARTTLS", StartTlsCaption);
}

bool ImapConnection::startTls()
{
    QByteArray status, text;
    if (!complete(send("STARTTLS"), &status, &text))
        return false;
    if (status != "OK") {
        fail(QStringLiteral("TLS failure: the server offered STARTTLS but refused it: ") + ServerText(text));
        return false;
    }
    // Bytes the server sent after its OK were sent in the clear: a man in the middle's.
    if (m_reader.buffered() > 0 || m_link.transport().bytesAvailable() > 0) {
        fail(QStringLiteral("TLS failure: the server sent unencrypted data after agreeing to STARTTLS"));
        return false;
    }
    return m_link.startTls();
}

// Sends the SASL PLAIN message: an empty authorization identity, the login and the password,
// separated by NUL bytes, in base64. Login "a" with password "b" gives "AGEAYg==".
bool ImapConnection::authenticatePlain(const QByteArray& user, const QByteArray& password)
{
    const QByteArray initial = (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64();
    QByteArray status, text;
    if (offers("SASL-IR")) {
        if (!complete(send("AUTHENTICATE PLAIN " + initial), &status, &text))
            return false;
    } else {
        // Without SASL-IR the credentials must wait for the server's "+", so the bare command is
        // flushed first.
        const QByteArray tag = send("AUTHENTICATE PLAIN");
        flush();
        ImapResponse response;
        if (!read(response))
            return false;
        if (response.kind == ImapResponse::Kind::Continuation) {
            sendLine(initial);
            flush();
            if (!complete(tag, &status, &text))
                return false;
        } else if (response.kind == ImapResponse::Kind::Tagged && response.tag == tag) {
            // The server answered the command at once without asking for the credentials; the
            // status check below judges it.
            status = response.status;
            text = response.text;
        } else {
            fail(QStringLiteral("the server's answer to AUTHENTICATE is not an IMAP response"));
            return false;
        }
    }
    if (status != "OK") {
        fail(QStringLiteral("login refused: ") + ServerText(text));
        return false;
    }
    return true;
}

bool ImapConnection::login(const QString& user, const QString& password)
{
    // A line break would end the command early, and NUL is the separator inside the PLAIN message,
    // so these are refused before either method is chosen.
    for (const QString& text : {user, password}) {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0))) {
            fail(QStringLiteral("login refused: the login or password holds a line break"));
            return false;
        }
    }
    const QByteArray user8 = user.toUtf8();
    const QByteArray password8 = password.toUtf8();
    QByteArray quotedUser, quotedPassword;
    const bool quotable = ImapQuoted(user8, quotedUser) && ImapQuoted(password8, quotedPassword);
    bool ok = false;
    // Cleared before the login is sent, so that the flag afterwards speaks for this login and not
    // for the greeting.
    m_capabilitiesFresh = false;
    // LOGIN is the usual way; PLAIN is taken when LOGIN is disabled or a word cannot be quoted. A
    // password with "ä" is two bytes above 0x7f in UTF-8, so it needs AUTH=PLAIN and is otherwise
    // refused below.
    if (offers("AUTH=PLAIN") && (offers("LOGINDISABLED") || !quotable)) {
        ok = authenticatePlain(user8, password8);
    } else if (offers("LOGINDISABLED")) {
        fail(QStringLiteral("login refused: the server accepts no login that this program can send "
                            "(LOGIN is disabled and AUTHENTICATE PLAIN is not offered)"));
    } else if (!quotable) {
        fail(QStringLiteral("login refused: the server takes the login and password only in plain ASCII"));
    } else {
        QByteArray status, text;
        if (complete(send("LOGIN " + quotedUser + ' ' + quotedPassword), &status, &text)) {
            ok = status == "OK";
            if (!ok)
                fail(QStringLiteral("login refused: ") + ServerText(text));
        }
    }
    if (!ok)
        return false;
    // The capabilities often grow after login (UIDPLUS, MOVE); ask unless they came with it.
    return m_capabilitiesFresh || readCapabilities();
}

void ImapConnection::logout(bool waitForReply)
{
    if (failed())
        return;
    // Set before LOGOUT goes out, because the server answers it with a BYE that read() would
    // otherwise record as a failure.
    m_loggingOut = true;
    const QByteArray tag = send("LOGOUT");
    flush();
    if (waitForReply)
        complete(tag, nullptr, nullptr);
    if (failed())
        return;
    m_link.close();
}
