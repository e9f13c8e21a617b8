#pragma once
// The reference clients of the POP3 benchmarks: only what downloading needs (STLS, USER, PASS,
// STAT, every RETR at once, the ends counted), and only what the deletion walk needs (every
// TOP n 0 at once, then every DELE of a wanted Message-ID at once). The CA must be in the
// default TLS configuration.
#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QSslSocket>
#include <QString>

// A connection with only what the reference clients share: STLS, USER, PASS and STAT.
struct MinimalSession
{
    QSslSocket socket;

    QByteArray line()
    {
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(30000))
                return QByteArray();
        return socket.readLine();
    }
    QByteArray command(const QByteArray& text)
    {
        socket.write(text + "\r\n");
        return line();
    }
    // The message count, or -1 when the session failed.
    int open(int port, const QString& user, const QString& password)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        line();
        if (!command("STLS").startsWith("+OK"))
            return -1;
        socket.startClientEncryption();
        if (!socket.waitForEncrypted(30000))
            return -1;
        command("USER " + user.toUtf8());
        if (!command("PASS " + password.toUtf8()).startsWith("+OK"))
            return -1;
        return command("STAT").split(' ').value(1).toInt();
    }
};

// The number of messages downloaded, or -1 when the session failed.
inline int minimalPipelinedDownload(int port, const QString& user, const QString& password)
{
    MinimalSession session;
    const int count = session.open(port, user, password);
    if (count < 0)
        return -1;
    QSslSocket& socket = session.socket;
    QByteArray all;
    for (int i = 1; i <= count; ++i)
        all += "RETR " + QByteArray::number(i) + "\r\n";
    socket.write(all + "QUIT\r\n");
    int ends = 0;
    QByteArray tail;
    while (ends < count) {
        if (!socket.waitForReadyRead(30000))
            return -1;
        const QByteArray chunk = tail + socket.readAll();
        for (qsizetype at = chunk.indexOf("\n.\r\n"); at >= 0; at = chunk.indexOf("\n.\r\n", at + 1))
            ++ends;
        tail = chunk.right(3);
    }
    return ends;
}

// Deletes the messages whose Message-ID header is in wanted; the number deleted, or -1.
inline int minimalPipelinedDelete(int port, const QString& user, const QString& password,
                                  const QSet<QByteArray>& wanted)
{
    MinimalSession session;
    const int count = session.open(port, user, password);
    if (count < 0)
        return -1;
    QByteArray all;
    for (int i = 1; i <= count; ++i)
        all += "TOP " + QByteArray::number(i) + " 0\r\n";
    session.socket.write(all);
    QByteArray deletions;
    int doomed = 0;
    for (int i = 1; i <= count; ++i) {
        if (!session.line().startsWith("+OK"))
            return -1;
        for (QByteArray header = session.line(); header != ".\r\n"; header = session.line()) {
            if (header.isEmpty())
                return -1;
            if (header.toLower().startsWith("message-id:") && wanted.contains(header.mid(11).trimmed())) {
                deletions += "DELE " + QByteArray::number(i) + "\r\n";
                ++doomed;
            }
        }
    }
    session.socket.write(deletions + "QUIT\r\n");
    for (int i = 0; i <= doomed; ++i)
        if (!session.line().startsWith("+OK"))
            return -1;
    session.socket.disconnectFromHost();
    return doomed;
}
