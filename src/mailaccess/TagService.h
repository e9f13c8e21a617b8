#pragma once
// The tag web service: one GET that posts the user's anti-spam tag, answered by one word.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QEventLoop;
class QSslSocket;

inline const QString TagServicePath = QStringLiteral("/cgi-bin/quillet1reg.exe/step97changetag");
inline const QByteArray TagServiceUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
inline const QByteArray TagServiceAccept = "text/html, */*";
constexpr int TagServiceTimeoutMs = 60 * 1000;
// Bounds on the reply's head, as common web servers set them for requests: a header line of
// 8 KB, 100 header lines, 64 KB in all. The service's own reply has a handful of short ones.
constexpr int TagServiceMaxHeaderLineBytes = 8 * 1024;
constexpr int TagServiceMaxHeaderLines = 100;
constexpr int TagServiceMaxHeaderBytes = 64 * 1024;

// Why base cannot be used as the service's address; empty when it can. The account identifier
// travels in the query, so only https is accepted, and plain http only to this computer.
QString TagServiceBaseProblem(const QUrl& base);
// base's scheme, authority and path, then the fixed path and "?regCode=" id "&&regTag=" tag.
// Each value is percent-encoded as a query value, so no character of it can add or change a
// parameter; the doubled "&&" between the two stays as the service expects it.
QUrl TagServiceAddress(const QUrl& base, const QString& accountId, const QString& tag);
// The host named in the messages: the base's host, with its port when one is given.
QString TagServiceHost(const QUrl& base);

struct TagServiceOptions
{
    QList<QSslCertificate> caCertificates; // trusted authorities (TrustedCaCertificates); empty: the system's
    int timeoutMs = TagServiceTimeoutMs;   // the whole request, from start to the last byte
};

struct TagServiceResult
{
    enum Outcome { Replied, Failed, Cancelled };
    Outcome outcome = Failed;
    QString body;  // Replied: the whole body, as sent
    QString error; // Failed: the reason, for the generic error report
};

// Makes the GET over its own HTTP/1.1 connection and waits for it in a local event loop, so
// windows repaint and a Cancel button can call cancel(). Certificates are always verified, no
// redirection is followed, and the reply's head and body are read within their bounds.
class TagServiceClient : public QObject
{
    Q_OBJECT
public:
    explicit TagServiceClient(QObject* parent = nullptr);

    TagServiceResult get(const QUrl& url, const TagServiceOptions& options = {});
    // Ends a get() that waits; it then returns Cancelled.
    void cancel();
    bool waiting() const { return m_socket != nullptr; }

signals:
    void started();

private:
    QSslSocket* m_socket = nullptr; // while get() waits
    QEventLoop* m_loop = nullptr;
    bool m_cancelled = false;
};
