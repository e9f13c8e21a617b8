#pragma once
#include "MailLimits.h"

#include <QByteArray>

class MimeBuffer;

// Reads POP3 replies out of the bytes received so far. It never waits: each call gives what it
// was asked for (Item), or says that more bytes are needed (NeedMore) or that a line broke the
// line limit (TooLong). No socket here, so it is tested and fuzzed on its own.
class Pop3ReplyReader
{
public:
    enum class Step { Item, NeedMore, TooLong };

    // Where a multi-line body stands between calls. Once a message breaks a limit, the rest of
    // it is read and dropped, so the session can go on with the next message.
    struct Body
    {
        enum class Over { No, Size, Line };
        qsizetype bytes = 0; // kept so far
        qsizetype seen = 0;  // read so far, dropped bytes included
        Over over = Over::No;
        bool inLongLine = false; // dropping a line that broke the line limit
    };

    explicit Pop3ReplyReader(qsizetype maxLineBytes = MailLimits::MaxLineBytes);

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    qsizetype buffered() const { return m_buffer.size() - m_pos; }
    // The first bytes not yet read, at most count of them.
    QByteArray peek(qsizetype count) const { return m_buffer.mid(m_pos, count); }

    // One line, its CR LF or LF removed.
    Step readLine(QByteArray& line);
    // The lines of a multi-line reply up to its "." line, dot-stuffing removed, line ends kept,
    // appended to out (when given) while they stay within limit bytes. Item at the "." line;
    // TooLong once more than maxSeen bytes came without it (a reply that never ends).
    Step readBody(MimeBuffer* out, qsizetype limit, qsizetype maxSeen, Body& body);

private:
    void compact();

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_maxLine;
};
