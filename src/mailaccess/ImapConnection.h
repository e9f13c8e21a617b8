#pragma once
#include "ImapResponseReader.h"
#include "MailLink.h"
#include "MailSession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A mailbox name as IMAP writes it (modified UTF-7) and back.
QByteArray ImapMailboxName(const QString& name);
QString ImapMailboxText(const QByteArray& name);
// A string as an IMAP quoted string; false when it cannot be one (a line break, a NUL, 8-bit).
bool ImapQuoted(const QByteArray& bytes, QByteArray& quoted);
// UIDs as a compact IMAP set ("3,5:9"), in ascending order.
QByteArray ImapUidSet(QList<quint32> uids);

// One IMAP connection: sends tagged commands and reads responses as they come, over the
// session's transport, with its clock and its Cancel. Every failure is recorded once (failure());
// after it every call returns false.
class ImapConnection
{
public:
    ImapConnection(const MailSessionLimits& limits, const MailSessionEnvironment& environment);
    ~ImapConnection();

    // Connects, reads the greeting and turns TLS on as security asks (at once, or by STARTTLS),
    // then knows the capabilities. A server that does not offer the TLS asked for is left at
    // once, so nothing of the login reaches it.
    bool open(const QString& host, int port, const Pop3Security& security);
    CertificateRefusal certificateRefusal() const { return m_link.certificateRefusal(); }
    // LOGIN, or AUTHENTICATE PLAIN where LOGIN is disabled or the words cannot be quoted.
    bool login(const QString& user, const QString& password);
    bool offers(const QByteArray& capability) const { return m_capabilities.contains(capability); }

    // Queues "tag command" and returns the tag; replies are read in the order of sending.
    QByteArray send(const QByteArray& command);
    void flush();
    // The next response, whatever it is; false on failure. Alerts are kept (alerts()), a BYE
    // outside LOGOUT is a failure.
    bool read(ImapResponse& response);
    // Reads until the completion of tag, handing every other response to untagged (when given);
    // false on failure. status gets OK, NO or BAD and text the server's words.
    bool complete(const QByteArray& tag, QByteArray* status, QByteArray* text,
                  const std::function<void(ImapResponse&)>& untagged = {});
    // complete(), and anything but OK is a failure naming context.
    bool expectOk(const QByteArray& tag, const QString& context,
                  const std::function<void(ImapResponse&)>& untagged = {});
    void logout(bool waitForReply);
    // Waits until a response begins to come, at most until deadline on the session's clock:
    // true when one does, false at the deadline (no failure: an idle folder is silent) or on
    // failure, Cancel or a drop (then failed() says so).
    bool waitForResponse(qint64 deadline);
    // Writes a line that is no command (IDLE's DONE, a SASL response).
    void sendLine(const QByteArray& line);
    qint64 now() const { return m_link.now(); }

    QString failure() const { return m_link.failure(); }
    bool failed() const { return m_link.failed(); }
    bool cancelled() const { return m_link.cancelled(); }
    QStringList alerts() const { return m_alerts; }
    void fail(const QString& reason) { m_link.fail(reason); }
    bool cancelRequested() const { return m_link.cancelRequested(); }

private:
    bool fillBuffer(qint64 deadline);
    bool readCapabilities();
    void takeCapabilities(const QList<ImapValue>& values);
    bool startTls();
    bool secure(const Pop3Security& security);
    bool authenticatePlain(const QByteArray& user, const QByteArray& password);

    MailSessionLimits m_limits;
    MailLink m_link;
    ImapResponseReader m_reader;
    bool m_loggingOut = false;
    bool m_capabilitiesFresh = false; // a completion since the last login carried them
    QList<QByteArray> m_capabilities; // upper case
    QStringList m_alerts;
    int m_nextTag = 1;
};
