#pragma once
// Mail on its way out: the agents compose each message into an outbox, and the outbox leaves by
// the route the user chose, the sendmail program or an SMTP server, with the event loop turning,
// a time-out at every step and a Cancel that ends it at once.
#include "AgentPaths.h"
#include "Pop3Security.h"
#include "Sendmail.h"
#include "SmtpSession.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct ComposedMail
{
    QString recipient;  // the address it goes to
    QByteArray content; // the whole message
};

struct Outbox
{
    QString fromAddress; // the sender of messages that name none; empty: the route adds one
    QList<ComposedMail> mails;
};

// What a local agent's send does with a message: composed into paths.outbox when there is one,
// else handed to the sendmail program at once.
SendOutcome HandOver(const AgentPaths& paths, OutgoingMail mail);

// The way out, read from the settings.
struct SendRoute
{
    enum Kind { Sendmail, Smtp };
    Kind kind = Sendmail;
    QString sendmail;  // the program, for Sendmail
    SmtpSettings smtp; // for Smtp
    // "the mail program /usr/sbin/sendmail", "the SMTP server host:port".
    QString name() const;
};

// The route the settings name; false with the reason when it cannot be used as set up (then
// nothing is to be sent rather than sent another way than the user chose).
bool SendRouteFromSettings(const QStringList& settings, SendRoute& route, QString* problem);

struct DeliveryResult
{
    enum Outcome { Done, Cancelled, Failed };
    Outcome outcome = Done;
    QList<bool> sent;    // per mail of the outbox
    QStringList reasons; // per mail not sent: why
    QString error;       // Failed: why the route stopped before the end
    bool loginRefused = false;
    CertificateRefusal certificate;
};

class MailDelivery : public QObject
{
    Q_OBJECT
public:
    explicit MailDelivery(QObject* parent = nullptr) : QObject(parent) {}

    // Sends every mail of the outbox, waiting in a local event loop. timeoutMs bounds every
    // step: a mail program that has not ended, a server that has not answered.
    DeliveryResult deliver(const Outbox& outbox, const SendRoute& route, int timeoutMs);
    // Ends a deliver() that waits, within a second: what was sent by then stays sent.
    void cancel();

signals:
    void cancelRequested();

private:
    DeliveryResult throughSendmail(const Outbox& outbox, const QString& program, int timeoutMs);
    bool m_cancelled = false;
    SmtpSession* m_session = nullptr;
};
