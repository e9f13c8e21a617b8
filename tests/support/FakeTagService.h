#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <memory>

// A stand-in for the tag web service: an HTTP server on loopback (plain, or TLS with a
// certificate) that records every request head exactly as received and answers the tag GET.
// By default it answers as the service would: "noregcode" for an account it does not know (any
// account when none is set), "notag" for an empty tag, otherwise the tag itself. A test can fix
// the reply body, answer with an error status, or stay silent:
//
//     FakeTagService service;
//     service.listen();
//     service.setReply("noemail");
//     ... TagServiceClient().get(TagServiceAddress(service.baseUrl(), "ID", "tag")) ...
//     EXPECT_EQ(service.requests().first(), "GET /cgi-bin/...");
class FakeTagService : public QObject
{
    Q_OBJECT
public:
    explicit FakeTagService(QObject* parent = nullptr);
    ~FakeTagService() override;

    // Port 0 picks a free one.
    bool listen(quint16 port = 0, QString* error = nullptr);
    // TLS with a new self-signed certificate for localhost and 127.0.0.1, written as cert.pem and
    // key.pem into folder.
    bool listenTls(const QString& folder, QString* error = nullptr);
    QSslCertificate certificate() const { return m_certificate; } // the one listenTls made

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const;
    QUrl baseUrl() const; // http:// or https:// and host:port

    void setAccounts(const QStringList& accountIds) { m_accounts = accountIds; }
    // The body of every reply from now on (status 200), instead of the service's own answer.
    void setReply(const QByteArray& body);
    // Every reply from now on carries this status and an empty body.
    void setStatus(int code, const QByteArray& reason);
    // Header lines (each ending CR LF) sent before the usual ones in every reply from now on.
    void setExtraHeaders(const QByteArray& lines) { m_extraHeaders = lines; }
    // Reads requests and never answers.
    void setSilent(bool silent) { m_silent = silent; }
    // Answers with a status line and then headers that never end, sent as fast as the client
    // reads them, up to limit bytes in all: one endless header line, or header lines without end.
    enum class EndlessHeaders { None, OneLine, ManyLines };
    void setEndlessHeaders(EndlessHeaders mode, qint64 limit)
    {
        m_endless = mode;
        m_endlessLimit = limit;
    }
    qint64 endlessBytesSent() const { return m_endlessSent; } // taken by the client's connection

    QList<QByteArray> requests() const { return m_requests; } // each request head, up to the empty line

signals:
    void requestReceived(const QByteArray& head);

private:
    bool listenWith(std::unique_ptr<QTcpServer> server, quint16 port, QString* error);
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    QByteArray serviceAnswer(const QByteArray& target) const;
    void feedEndlessHeaders(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    QSslCertificate m_certificate;
    QStringList m_accounts;
    QByteArray m_fixedBody;
    bool m_fixed = false;
    int m_status = 200;
    QByteArray m_reason = "OK";
    bool m_silent = false;
    QByteArray m_extraHeaders;
    EndlessHeaders m_endless = EndlessHeaders::None;
    qint64 m_endlessLimit = 0;
    qint64 m_endlessSent = 0;
    QList<QByteArray> m_requests;
};
