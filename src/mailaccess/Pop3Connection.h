#pragma once
#include "MailLink.h"
#include "MailSession.h"
#include "Pop3ReplyReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MimeBuffer;

namespace Pop3Limits {
constexpr int ImplicitTlsPort = 995;
}

// The server's words made safe to show: valid UTF-8 or Latin-1, control characters as blanks,
// at most 200 characters.
QString ServerText(const QByteArray& bytes);

// One POP3 connection: sends command lines and reads replies as they come, over the session's
// transport, with its clock and its Cancel. Every failure is recorded once (failure()); after it
// every call returns false.
class Pop3Connection
{
public:
    // +OK; -ERR; a line that is neither (an unrecognised reply: a failure is recorded);
    // connection unusable.
    enum class Status { Ok, Err, Broken };

    Pop3Connection(const MailSessionLimits& limits, const MailSessionEnvironment& environment);
    ~Pop3Connection();

    // Connects, reads the greeting and turns TLS on as security asks (at once, or by STLS); then
    // reads the capabilities and asks for UTF-8 where offered. False with failure() set; a server
    // that does not offer the TLS asked for is left after CAPA, so nothing of the login reaches it.
    bool open(const QString& host, int port, const Pop3Security& security = Pop3Security());
    // Why the server's certificate was refused, when it was (kind None otherwise).
    CertificateRefusal certificateRefusal() const { return m_link.certificateRefusal(); }
    // USER and PASS; false (failure() set) when refused.
    bool login(const QString& user, const QString& password);
    bool pipelining() const { return offers("PIPELINING"); }
    bool offers(const QByteArray& capability) const { return m_capabilities.contains(capability); }

    void send(const QByteArray& command); // queued; replies are read in the order of sending
    void flush();                         // hands what is queued to the network now
    // A reply's status; text gets what follows it. Context names the command in a failure.
    Status readStatus(QByteArray* text = nullptr, const QString& context = QString());
    // The lines of a multi-line reply up to its "." line, dot-stuffing removed, line ends kept.
    // A reply over the size or line limit is read to its end and dropped: then out holds part
    // of it and tooLarge (when given) says why; without tooLarge it is a failure. A reply that
    // runs past 16 times the limit never ends: a failure. expectedBytes (the listed size, -1
    // unknown) sets how long the reply may take.
    bool readBody(MimeBuffer& out, qsizetype limit, QString* tooLarge = nullptr, qint64 expectedBytes = -1);
    // One line without its line end; it must come whole within the silence limit.
    bool readLine(QByteArray& line);
    // QUIT, then close once it is written; with waitForReply, read its reply first (false if not +OK).
    bool quit(bool waitForReply);
    void drop(); // abort: the server discards its DELE marks

    QString failure() const { return m_link.failure(); }
    bool failed() const { return m_link.failed(); }
    bool cancelled() const { return m_link.cancelled(); }
    void fail(const QString& reason) { m_link.fail(reason); }
    // The user asked to stop (the caller ends at the next message).
    bool cancelRequested() const { return m_link.cancelRequested(); }

    static constexpr qsizetype SkipBytesFactor = 16; // a skipped message may run to this many times the limit

private:
    bool fillBuffer(qint64 deadline); // waits for more bytes until deadline; false on failure
    qint64 now() const { return m_link.now(); }
    bool readCapabilities();
    bool greetingIsNoTlsRecord();
    bool startTls();
    bool secure(const Pop3Security& security);
    QString loginAdvice(const QByteArray& text) const;

    MailSessionLimits m_limits;
    MailLink m_link;
    Pop3ReplyReader m_reader;
    QList<QByteArray> m_capabilities;    // first words, upper case
    QList<QByteArray> m_capabilityLines; // whole lines, for arguments such as LOGIN-DELAY's
};
