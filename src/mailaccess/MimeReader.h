#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What a message read from a source gives the rest of the program. GMime stays inside
// mailaccess; callers see only Qt types.
struct MimeContent
{
    QString messageId;                 // Message-ID header unchanged (angle brackets kept), empty if none
    QString fromAddress, fromName;     // From: address, display name (encoded words decoded)
    QString senderAddress, senderName; // Sender: likewise (the name decoded as well)
    QString subject;                   // decoded
    QDateTime date;                    // Date header in local time; invalid if none/unreadable
    QString body;                      // the text by the text-part rule, converted to UTF-8
    int attachmentCount = 0;           // parts that are attachments (disposition attachment, a name or a filename)
    QStringList warnings;              // what the parser complained about
};

// The body is the last leaf part that is not an attachment (no disposition "attachment", no
// "name" parameter, no disposition "filename"), decoded from its transfer encoding and converted from its charset
// (undeclared: UTF-8 when valid, else ISO-8859-1), with CR LF line ends. A message that cannot
// be parsed at all keeps its raw text as the body, with a warning.
MimeContent ReadMimeMessage(const QByteArray& raw); // never throws, never loses a message
// The same, giving back the message's memory before or while the body is made text, so that
// a large message is not held whole both as bytes and as text (unless raw shares its bytes).
MimeContent ReadMimeMessage(QByteArray&& raw);

// A message as it arrives, kept in a form the MIME reader parses without another copy.
class MimeBuffer
{
public:
    MimeBuffer();
    ~MimeBuffer();
    MimeBuffer(const MimeBuffer&) = delete;
    MimeBuffer& operator=(const MimeBuffer&) = delete;

    void reserve(qsizetype bytes);
    void append(const char* data, qsizetype size);
    qsizetype size() const;
    QByteArray toByteArray() const; // a copy, for tests
    QByteArrayView view() const;    // valid until the buffer changes
    void release();                 // empties it and gives the memory back

private:
    friend MimeContent ReadMimeMessage(const MimeBuffer& raw);
    friend MimeContent ReadMimeMessage(MimeBuffer&& raw);
    struct _GByteArray* m_bytes = nullptr;
};

MimeContent ReadMimeMessage(const MimeBuffer& raw);
MimeContent ReadMimeMessage(MimeBuffer&& raw); // empties raw

// GMime needs one global initialisation; every entry point here calls this first.
void ensureGMimeInit();
