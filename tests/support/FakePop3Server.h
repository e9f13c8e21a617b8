#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// An in-process POP3 server on loopback for exact dialogues and the faults a real server won't
// make. It serves a mailbox like a plain server (CAPA, USER, PASS, STAT, LIST, LIST i, RETR i,
// TOP i 0, DELE i, QUIT; deletions applied at QUIT), records every line the client wrote, and
// lets a test replace the reply to any command line:
//
//     FakePop3Server server({message1, message2});
//     server.setReply("TOP 2 0", "-ERR no such message\r\n");
//     server.setReply("RETR 1", "+OK\r\nSubject: cut", FakePop3Server::Close);
//     ... ReceivePOP3Mail(list, server.port(), server.host(), "user", "pass") ...
//     EXPECT_EQ(server.commands(), (QByteArrayList{"CAPA", "USER user", ...}));
class FakePop3Server : public QObject
{
    Q_OBJECT
public:
    enum After { Continue, Close, Stall }; // what follows a scripted reply

    explicit FakePop3Server(QList<QByteArray> messages = {}, QObject* parent = nullptr);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_server.serverPort(); }

    void setGreeting(const QByteArray& line) { m_greeting = line; } // CR LF added
    // CAPA's lines; with none, CAPA is answered "-ERR".
    void setCapabilities(const QByteArrayList& capabilities) { m_capabilities = capabilities; }
    void setPassword(const QByteArray& password) { m_password = password; }
    // One unique id per message, answered to UIDL (add "UIDL" to the capabilities to announce it).
    void setUniqueIds(const QByteArrayList& ids) { m_uids = ids; }
    // The exact bytes to answer to one command line (matched whole, e.g. "RETR 2").
    void setReply(const QByteArray& command, const QByteArray& reply, After after = Continue);
    // Answers command with prefix, then repeats chunk for ever as the client reads it.
    void setEndlessReply(const QByteArray& command, const QByteArray& prefix, const QByteArray& chunk);
    // Writes replies in pieces of this many bytes, one per turn of the event loop.
    void setChunkSize(int bytes) { m_chunkSize = bytes; }
    // With a chunk size: waits this long between pieces (a server that trickles).
    void setPieceDelay(int ms) { m_pieceDelayMs = ms; }
    // Called with each command line before it is answered (e.g. to press Cancel on "RETR 2").
    void setOnCommand(std::function<void(const QByteArray&)> hook) { m_onCommand = std::move(hook); }

    // Ends a Stall: writes bytes (e.g. the rest of a message), then answers the commands held meanwhile.
    void resume(const QByteArray& bytes);

    QByteArrayList commands() const { return m_commands; }    // every line the client wrote
    QList<QByteArray> messages() const { return m_messages; } // the mailbox, after QUIT's deletions
    bool quitReceived() const { return m_commands.contains("QUIT"); }

private:
    struct Scripted
    {
        QByteArray reply;
        After after;
        QByteArray endlessChunk;
    };

    void onConnection();
    void onReadyRead();
    void answer(const QByteArray& line);
    QByteArray standardReply(const QByteArray& line);
    void write(const QByteArray& bytes);
    void writeNextPiece();
    void closeWhenWritten();
    void feedEndless();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QList<QByteArray> m_messages;
    QByteArray m_greeting = "+OK fake POP3 ready";
    QByteArrayList m_capabilities = {"USER", "TOP"};
    QByteArray m_user, m_password = "pass";
    QHash<QByteArray, Scripted> m_scripted;
    QByteArrayList m_uids; // by message number; empty: no UIDL
    QList<int> m_marked;   // message numbers marked by DELE
    QByteArrayList m_commands;
    QByteArrayList m_held; // commands that came during a Stall
    std::function<void(const QByteArray&)> m_onCommand;
    int m_chunkSize = 0;
    int m_pieceDelayMs = 0;
    QByteArray m_pendingPieces;
    QByteArray m_endlessChunk;
    bool m_stalled = false;
    bool m_closePending = false;
};
