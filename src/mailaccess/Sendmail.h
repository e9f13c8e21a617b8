#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// One message to hand to the sendmail program.
struct OutgoingMail
{
    QString fromName, fromAddress; // no From header when the address is empty: sendmail adds one
    QString toName, toAddress;     // exactly one recipient
    QString subject;
    QString body;            // lines joined by CR LF or LF
    QStringList attachments; // paths of files to attach
};

struct SendOutcome
{
    enum Status { Sent, BadAddress, MissingAttachment, Failed };
    Status status = Failed;
    QString error; // readable reason when not Sent

    bool sent() const { return status == Sent; }
};

// Builds the RFC 5322 message: encoded words for non-ASCII subjects and names, UTF-8 text,
// each file as a base64 part named by the last part of its path. Fails (status and reason in
// outcome) on an address that is not one plain mailbox or a file that cannot be read.
bool ComposeMail(const OutgoingMail& mail, QByteArray& message, SendOutcome& outcome);

// Composes the message and writes it to `<sendmail> -t -i` on its standard input; the
// recipients travel in the headers only. Sent when the program exits with status 0.
SendOutcome SendWithSendmail(const QString& sendmailPath, const OutgoingMail& mail);
