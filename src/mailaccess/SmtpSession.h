#pragma once
// One SMTP submission session (RFC 5321, 3207, 4954): one settings value in, one result value
// out. It is an event-driven state machine on a QSslSocket; send() waits for its end in a local
// event loop, so windows repaint and a Cancel button can call cancel().
#include "Pop3Security.h"
#include "SendRoute.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <memory>

class QSslSocket;

namespace SmtpLimits {
constexpr int TimeoutMs = 60000;   // the longest the server may stay silent at any step
constexpr int CancelGraceMs = 500; // how long a message already handed over may wait for its "250"
constexpr qsizetype MaxReplyBytes = 64 << 10;
} // namespace SmtpLimits

struct SmtpSettings
{
    QString host;
    int port = SmtpSubmissionPort;
    MailEncryption encryption = MailEncryption::StartTls;
    QString login; // empty: no AUTH
    QString password;
    QString from;                                          // the envelope sender
    QList<QSslCertificate> caCertificates;                 // trusted beside the system's
    QSslCertificate pinnedCertificate = QSslCertificate(); // trusted despite trust errors
    int timeoutMs = SmtpLimits::TimeoutMs;
    int cancelGraceMs = SmtpLimits::CancelGraceMs;
};

struct SmtpMessage
{
    QString recipient;  // the envelope recipient
    QByteArray content; // the whole message, headers and body; line ends LF or CR LF
};

struct SmtpResult
{
    enum Outcome { Done, Cancelled, Failed };
    Outcome outcome = Failed;
    QList<bool> sent;    // per message: the server took it ("250" after its data)
    QStringList reasons; // per message, when not sent: why (the server's words, or the session's end)
    QString error;       // Failed: why the session ended
    bool loginRefused = false;
    CertificateRefusal certificate; // why the server's certificate was refused, when it was
};

class SmtpSession : public QObject
{
    Q_OBJECT
public:
    explicit SmtpSession(SmtpSettings settings, QObject* parent = nullptr);
    ~SmtpSession() override;

    // Sends each message in turn over one connection. A message the server refuses does not
    // stop the others; a failure of the connection or the login stops all that are left.
    SmtpResult send(const QList<SmtpMessage>& messages);
    // Ends a send() that waits: at once, or once the message the server holds has its answer
    // (at most cancelGraceMs later).
    void cancel();

signals:
    void finished();

private:
    enum class State {
        Idle,
        Connecting,
        Greeting,
        Ehlo,
        StartTls,
        Handshake,
        Auth,
        AuthLogin,
        AuthLoginUser,
        AuthLoginPassword,
        MailFrom,
        RcptTo,
        Data,
        DataEnd,
        Reset,
        Quit,
        Finished
    };

    void onReadyRead();
    void onEncrypted();
    void onSocketError();
    void onSslErrors(const QList<QSslError>& errors);
    void onTimeout();
    void reply(int code, const QByteArray& text, const QList<QByteArray>& lines);
    void command(const QByteArray& line, State next);
    void ehlo();
    void afterEhlo(const QList<QByteArray>& lines);
    void authenticate();
    void loginRefused(int code, const QByteArray& text);
    void nextMessage();
    void messageRefused(const QString& reason, bool reset);
    void finish(SmtpResult::Outcome outcome, const QString& error = QString());
    QString serverName() const;
    QString socketFailure() const;

    SmtpSettings m_settings;
    std::unique_ptr<QSslSocket> m_socket;
    QTimer m_silence;
    QTimer m_grace;
    State m_state = State::Idle;
    QByteArray m_buffer;
    QList<QByteArray> m_replyLines;
    QList<SmtpMessage> m_messages;
    qsizetype m_index = 0;
    QList<QByteArray> m_authMechanisms;
    bool m_startTlsOffered = false;
    bool m_cancelled = false;
    QStringList m_tlsErrors;
    SmtpResult m_result;
};
