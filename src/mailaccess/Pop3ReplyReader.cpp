/*
 * Cuts POP3 replies out of a byte buffer that append() fills and readLine() or readBody() empties.
 * m_pos marks the first unread byte: reading only moves it forward, and compact() later removes
 * what lies before it. NeedMore asks the caller to append bytes and call again; for a body it must
 * pass the same Body, which carries the progress from call to call.
 */
#include "Pop3ReplyReader.h"

#include "MimeReader.h"

#include <cstring>

Pop3ReplyReader::Pop3ReplyReader(qsizetype maxLineBytes) : m_maxLine(maxLineBytes) {}

void Pop3ReplyReader::compact()
{
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

void Pop3ReplyReader::append(const char* data, qsizetype size)
{
    // Consumed bytes go before the buffer grows, so it holds at most a line plus one read.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2)
        compact();
    m_buffer.append(data, size);
}

Pop3ReplyReader::Step Pop3ReplyReader::readLine(QByteArray& line)
{
    const char* start = m_buffer.constData() + m_pos;
    const qsizetype available = m_buffer.size() - m_pos;
    const void* end = std::memchr(start, '\n', size_t(available));
    if (!end)
        return available > m_maxLine ? Step::TooLong : Step::NeedMore;
    qsizetype length = static_cast<const char*>(end) - start;
    // The length still includes a CR here. TooLong leaves m_pos where it was, so the line stays
    // unread.
    if (length > m_maxLine)
        return Step::TooLong;
    m_pos += length + 1;
    if (length > 0 && start[length - 1] == '\r')
        --length;
    line = QByteArray(start, length);
    return Step::Item;
}

Pop3ReplyReader::Step Pop3ReplyReader::readBody(MimeBuffer* out, qsizetype limit, qsizetype maxSeen, Body& body)
{
    for (;;) {
        if (body.seen > maxSeen)
            return Step::TooLong;
        const char* start = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        const void* end = std::memchr(start, '\n', size_t(available));
        if (!end) {
            // A line over the limit is dropped as it comes; nothing of it is kept.
            if (body.inLongLine || available > m_maxLine) {
                if (body.over == Body::Over::No)
                    body.over = Body::Over::Line;
                body.inLongLine = true;
                body.seen += available;
                m_pos += available;
            }
            compact();
            return Step::NeedMore;
        }
        qsizetype length = static_cast<const char*>(end) - start + 1; // line end included
        m_pos += length;
        body.seen += length;
        // Tested before the dot, so the tail of a dropped line cannot pass for the terminator.
        if (body.inLongLine) {
            body.inLongLine = false; // the end of a dropped line
            continue;
        }
        if (start[0] == '.') {
            // The lengths count the line end: "." with LF is 2 bytes, with CR LF 3. Of "..a" only
            // the first dot goes.
            if (length == 2 || (length == 3 && start[1] == '\r'))
                return Step::Item; // the terminating "." line
            ++start;               // dot-stuffing
            --length;
        }
        if (body.over != Body::Over::No)
            continue;
        // The 2 allows for CR LF, which the limit leaves out. Once over is set, later lines are
        // dropped even if they would fit.
        if (length > m_maxLine + 2) {
            body.over = Body::Over::Line;
        } else if (body.bytes + length > limit) {
            body.over = Body::Over::Size;
        } else {
            if (out)
                out->append(start, length);
            body.bytes += length;
        }
    }
}
