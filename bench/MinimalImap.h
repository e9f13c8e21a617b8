#pragma once
// The reference client of the IMAP benchmarks: only what downloading needs (TLS at once, LOGIN,
// EXAMINE, every UID FETCH of BODY.PEEK[] at once, read to the end). Nothing is parsed beyond
// the lines and the sizes of literals. The CA must be in the default TLS configuration.
#include <QByteArray>
#include <QSslSocket>
#include <QString>

// The number of message bodies downloaded, or -1 when the session failed.
inline int minimalImapDownload(int port, const QString& user, const QString& password)
{
    QSslSocket socket;
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForEncrypted(30000))
        return -1;
    auto line = [&] {
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(30000))
                return QByteArray();
        return socket.readLine();
    };
    // The tagged answer to a command; untagged lines are looked at by seen.
    auto command = [&](const QByteArray& text, auto&& seen) {
        socket.write("a " + text + "\r\n");
        for (QByteArray reply = line(); !reply.isEmpty(); reply = line()) {
            if (reply.startsWith("a "))
                return reply;
            seen(reply);
        }
        return QByteArray();
    };
    auto quoted = [](const QString& text) {
        QByteArray bytes = text.toUtf8();
        bytes.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + bytes + '"';
    };
    auto ignore = [](const QByteArray&) {};
    line(); // greeting
    if (!command("LOGIN " + quoted(user) + ' ' + quoted(password), ignore).startsWith("a OK"))
        return -1;
    quint32 uidNext = 0;
    const QByteArray examined = command("EXAMINE INBOX", [&](const QByteArray& reply) {
        const qsizetype at = reply.indexOf("[UIDNEXT ");
        if (at >= 0)
            uidNext = reply.mid(at + 9).split(']').value(0).toUInt();
    });
    if (!examined.startsWith("a OK") || uidNext == 0)
        return -1;

    QByteArray all;
    for (quint32 uid = 1; uid < uidNext; ++uid)
        all += "f UID FETCH " + QByteArray::number(uid) + " (BODY.PEEK[])\r\n";
    socket.write(all + "z LOGOUT\r\n");

    // Lines and literals: a line ending in {n} is followed by n bytes of literal.
    int bodies = 0;
    qint64 literalLeft = 0;
    QByteArray pending;
    for (;;) {
        if (!socket.waitForReadyRead(30000))
            return socket.state() == QAbstractSocket::UnconnectedState ? bodies : -1;
        pending += socket.readAll();
        qsizetype at = 0;
        for (;;) {
            if (literalLeft > 0) {
                const qint64 take = std::min<qint64>(literalLeft, pending.size() - at);
                literalLeft -= take;
                at += take;
                if (literalLeft > 0)
                    break;
            }
            const qsizetype end = pending.indexOf("\r\n", at);
            if (end < 0)
                break;
            if (pending.at(at) == 'z')
                return bodies;
            if (end > at && pending.at(end - 1) == '}') {
                const qsizetype open = pending.lastIndexOf('{', end);
                if (open > at) {
                    literalLeft = QByteArray(pending.constData() + open + 1, end - open - 2).toLongLong();
                    ++bodies;
                }
            }
            at = end + 2;
        }
        pending.remove(0, at);
    }
}
