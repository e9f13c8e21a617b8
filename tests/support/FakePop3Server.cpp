/*
 * Serves one client at a time over loopback. Received bytes are cut into lines, each recorded and
 * shown to the hook, then answered from the scripted replies if the whole line matches one, else
 * from the mailbox. A stall parks later lines in a queue that is replayed in arrival order on
 * resumption. Replies leave either at once or through a timer-driven piece queue, which is why
 * closing may have to wait for it. The mailbox, scripts and recorded commands outlive a
 * connection, while marks and held lines are reset when the next one is accepted.
 */
#include "FakePop3Server.h"

#include <QTimer>

FakePop3Server::FakePop3Server(QList<QByteArray> messages, QObject* parent)
    : QObject(parent), m_messages(std::move(messages))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakePop3Server::onConnection);
    // Port 0 lets the system choose a free port, so several servers can run side by side; port()
    // reports the choice.
    m_server.listen(QHostAddress::LocalHost, 0);
}

void FakePop3Server::setReply(const QByteArray& command, const QByteArray& reply, After after)
{
    // The empty third field means the reply is finite. A later script for the same command
    // replaces this one.
    m_scripted[command] = {reply, after, {}};
}

void FakePop3Server::setEndlessReply(const QByteArray& command, const QByteArray& prefix, const QByteArray& chunk)
{
    m_scripted[command] = {prefix, Continue, chunk};
}

void FakePop3Server::onConnection()
{
    QTcpSocket* socket = m_server.nextPendingConnection();
    // m_client is a QPointer, so it turns null by itself once the disconnected socket is deleted,
    // and only then is another client accepted.
    if (m_client) { // one session at a time
        socket->deleteLater();
        return;
    }
    m_client = socket;
    m_stalled = false;
    m_closePending = false;
    m_held.clear();
    // Marks from a session that ended without QUIT are dropped here, so its messages stay in the
    // mailbox.
    m_marked.clear();
    connect(socket, &QTcpSocket::readyRead, this, &FakePop3Server::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::bytesWritten, this, &FakePop3Server::feedEndless);
    write(m_greeting + "\r\n");
}

void FakePop3Server::onReadyRead()
{
    // One readyRead may carry several commands or only part of one; an unfinished line stays in
    // the socket until its end arrives. The client is tested again each round because the hook or
    // an answer may end the session.
    while (m_client && m_client->canReadLine()) {
        QByteArray line = m_client->readLine();
        // Scripts are keyed without line ends: "RETR 1\r\n" must become "RETR 1" to match.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        m_commands << line;
        // The hook runs on arrival, before the stall test, so it also sees lines that will be
        // held, and they are not shown to it again when replayed.
        if (m_onCommand)
            m_onCommand(line);
        if (m_stalled)
            m_held << line;
        else
            answer(line);
    }
}

void FakePop3Server::resume(const QByteArray& bytes)
{
    write(bytes);
    // Cleared after the owed bytes are written and before the replay. A held command may itself
    // stall, which stops the loop and leaves the rest queued in order.
    m_stalled = false;
    while (!m_held.isEmpty() && !m_stalled)
        answer(m_held.takeFirst());
}

void FakePop3Server::answer(const QByteArray& line)
{
    // A scripted line bypasses standardReply() and its effects: a scripted "DELE 1" marks nothing,
    // and a scripted "QUIT" removes nothing and closes only with Close.
    const auto scripted = m_scripted.constFind(line);
    if (scripted == m_scripted.cend()) {
        write(standardReply(line));
        if (line == "QUIT")
            closeWhenWritten();
        return;
    }
    write(scripted->reply);
    m_endlessChunk = scripted->endlessChunk;
    if (!m_endlessChunk.isEmpty()) {
        m_stalled = true; // nothing else is answered while the endless reply runs
        feedEndless();
    }
    if (scripted->after == Close)
        closeWhenWritten();
    else if (scripted->after == Stall)
        m_stalled = true;
}

// The replies of a plain RFC 1939 server without TLS.
QByteArray FakePop3Server::standardReply(const QByteArray& line)
{
    const QByteArrayList words = line.split(' ');
    const QByteArray command = words.value(0).toUpper();
    // A missing or non-numeric argument converts to 0, which is outside the 1-based message
    // numbers and so counts as invalid.
    const int number = words.value(1).toInt();
    const bool valid = number >= 1 && number <= m_messages.size() && !m_marked.contains(number);
    // Makes a multi-line body: it must end in CR LF, lines starting with a dot get a second one,
    // and a lone dot ends it. ".a\r\n.b" becomes "..a\r\n..b\r\n.\r\n".
    auto stuffed = [](QByteArray text) {
        if (!text.endsWith("\r\n"))
            text += "\r\n";
        if (text.startsWith('.'))
            text.prepend('.');
        return text.replace("\r\n.", "\r\n..") + ".\r\n";
    };
    if (command == "CAPA") {
        if (m_capabilities.isEmpty())
            return "-ERR no CAPA\r\n";
        return "+OK\r\n" + m_capabilities.join("\r\n") + "\r\n.\r\n";
    }
    if (command == "USER") {
        m_user = words.value(1);
        return "+OK\r\n";
    }
    // Everything after "PASS " is compared, so a password may contain spaces.
    if (command == "PASS")
        return line.mid(5) == m_password ? "+OK logged in\r\n" : "-ERR [AUTH] wrong password\r\n";
    if (command == "STAT") {
        qint64 size = 0;
        for (const QByteArray& message : m_messages)
            size += message.size();
        return "+OK " + QByteArray::number(m_messages.size()) + ' ' + QByteArray::number(size) + "\r\n";
    }
    if (command == "LIST" && words.size() == 1) {
        QByteArray reply = "+OK\r\n";
        for (int i = 0; i < m_messages.size(); ++i)
            reply += QByteArray::number(i + 1) + ' ' + QByteArray::number(m_messages[i].size()) + "\r\n";
        return reply + ".\r\n";
    }
    if (command == "UIDL" && words.size() == 1 && !m_uids.isEmpty()) {
        QByteArray reply = "+OK\r\n";
        for (int i = 0; i < m_messages.size(); ++i)
            if (!m_marked.contains(i + 1))
                reply += QByteArray::number(i + 1) + ' ' + m_uids.value(i) + "\r\n";
        return reply + ".\r\n";
    }
    if (command == "LIST" && valid)
        return "+OK " + QByteArray::number(number) + ' ' + QByteArray::number(m_messages[number - 1].size()) + "\r\n";
    if (command == "RETR" && valid)
        return "+OK\r\n" + stuffed(m_messages[number - 1]);
    if (command == "TOP" && valid) {
        const QByteArray& message = m_messages[number - 1];
        // Only the headers and their empty line are sent, whatever line count was asked for: in
        // "A: 1\r\n\r\nbody" the break is at 4, so 8 bytes are kept. Without a break the whole
        // message goes out.
        const qsizetype end = message.indexOf("\r\n\r\n");
        return "+OK\r\n" + stuffed(end < 0 ? message : message.left(end + 4));
    }
    if (command == "DELE" && valid) {
        m_marked << number;
        return "+OK marked\r\n";
    }
    if (command == "QUIT") {
        // Highest number first, so a removal does not shift those still to come: marks 1 and 3
        // remove index 2, then index 0.
        std::sort(m_marked.begin(), m_marked.end(), std::greater<>());
        for (int marked : m_marked) {
            m_messages.removeAt(marked - 1);
            // The id list may be shorter than the mailbox, or empty.
            if (marked <= m_uids.size())
                m_uids.removeAt(marked - 1);
        }
        m_marked.clear();
        return "+OK bye\r\n";
    }
    return "-ERR unknown command or message\r\n";
}

void FakePop3Server::write(const QByteArray& bytes)
{
    if (!m_client)
        return;
    if (m_chunkSize <= 0) {
        m_client->write(bytes);
        return;
    }
    // A non-empty queue already has a timer running for it. Starting a second chain would send
    // pieces faster than the set delay.
    const bool idle = m_pendingPieces.isEmpty();
    m_pendingPieces += bytes;
    if (idle)
        writeNextPiece();
}

void FakePop3Server::writeNextPiece()
{
    if (!m_client || m_pendingPieces.isEmpty())
        return;
    m_client->write(m_pendingPieces.left(m_chunkSize));
    // Pushes the piece out now instead of letting it join the next one in the socket's buffer. Ten
    // bytes with a chunk size of 4 go as 4, 4 and 2.
    m_client->flush();
    m_pendingPieces.remove(0, m_chunkSize);
    if (!m_pendingPieces.isEmpty())
        QTimer::singleShot(m_pieceDelayMs, this, &FakePop3Server::writeNextPiece);
    else if (m_closePending)
        m_client->disconnectFromHost();
}

// Closing at once would cut off queued pieces, so it is left to writeNextPiece() after the last
// one. Bytes already given to the socket are still sent by disconnectFromHost().
void FakePop3Server::closeWhenWritten()
{
    m_closePending = m_chunkSize > 0 && !m_pendingPieces.isEmpty();
    if (!m_closePending && m_client)
        m_client->disconnectFromHost();
}

// Keeps a little ahead of the client so the endless reply costs no memory here.
void FakePop3Server::feedEndless()
{
    // Runs on every bytesWritten, so ordinary replies get here too and leave through the empty
    // chunk.
    if (!m_client || m_endlessChunk.isEmpty() || m_client->state() != QAbstractSocket::ConnectedState)
        return;
    // The backlog is topped up to a bound: with a 1000-byte chunk, writing stops once 266144 bytes
    // are waiting, and resumes when the client has read some.
    while (m_client->bytesToWrite() < 4 * m_endlessChunk.size() + (1 << 18))
        m_client->write(m_endlessChunk);
}
