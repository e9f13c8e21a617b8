/*
 * Turns one message into a single line of UTF-8 JSON without building a document in memory.
 * WriteMessageJson walks a fixed table of keys and feeds punctuation, keys and values to a
 * JsonWriter, which escapes and encodes them into one buffer. The buffer goes to the device when
 * it reaches the slice size, and once more from finish(), whose result covers the earlier writes
 * too.
 */
#include "incoming/MessageJson.h"

namespace {

// Collects the line in a buffer of its own and hands it to the device whenever it is full.
class JsonWriter
{
public:
    // The buffer is flushed as soon as it reaches Slice, so it holds at most Slice - 1 bytes
    // before an append. The longest single append is a 14-character key, so the 16 spare bytes
    // keep it from ever growing.
    explicit JsonWriter(QIODevice& out) : m_out(out) { m_buffer.reserve(Slice + 16); }

    void raw(const char* text) { append(text, qstrlen(text)); }
    // A JSON string, escaped as QJsonDocument escapes it: the quote, the backslash and the
    // control characters; the rest as UTF-8, a lone surrogate as its \u escape.
    void string(QStringView text)
    {
        raw("\"");
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A valid pair is joined into one code point and the index skips its second half: D83D
            // DE00 becomes U+1F600, written as four bytes. A high surrogate at the very end of the
            // text counts as lone.
            char32_t c = p[i];
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
            else if (QChar::isSurrogate(c)) {
                escape(c);
                continue;
            }
            character(c);
        }
        raw("\"");
    }
    bool finish()
    {
        raw("\n");
        return flush();
    }

private:
    static constexpr qsizetype Slice = 64 * 1024;

    void character(char32_t c)
    {
        char bytes[6];
        qsizetype size = 0;
        switch (c) {
        case u'"':
            append("\\\"", 2);
            return;
        case u'\\':
            append("\\\\", 2);
            return;
        case u'\b':
            append("\\b", 2);
            return;
        case u'\f':
            append("\\f", 2);
            return;
        case u'\n':
            append("\\n", 2);
            return;
        case u'\r':
            append("\\r", 2);
            return;
        case u'\t':
            append("\\t", 2);
            return;
        default:
            break;
        }
        if (c < 0x20) {
            escape(c);
            return;
        }
        // The code point's size picks one to four UTF-8 bytes: U+00E9 gives C3 A9, U+20AC gives E2
        // 82 AC.
        if (c < 0x80) {
            bytes[size++] = char(c);
        } else if (c < 0x800) {
            bytes[size++] = char(0xC0 | (c >> 6));
            bytes[size++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[size++] = char(0xE0 | (c >> 12));
            bytes[size++] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[size++] = char(0x80 | (c & 0x3F));
        } else {
            bytes[size++] = char(0xF0 | (c >> 18));
            bytes[size++] = char(0x80 | ((c >> 12) & 0x3F));
            bytes[size++] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[size++] = char(0x80 | (c & 0x3F));
        }
        append(bytes, size);
    }
    void escape(char32_t c)
    {
        static const char hex[] = "0123456789abcdef";
        // Four hex digits are enough, because only control characters and lone surrogates come
        // here, and both fit in 16 bits.
        const char escaped[] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
        append(escaped, 6);
    }
    void append(const char* bytes, qsizetype size)
    {
        m_buffer.append(bytes, size);
        if (m_buffer.size() >= Slice)
            flush();
    }
    bool flush()
    {
        // A short write counts as a failure too. The flag is never reset, so a later slice that
        // succeeds cannot hide one that was lost.
        if (!m_buffer.isEmpty() && m_out.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear(); // keeps its capacity
        return !m_failed;
    }

    QIODevice& m_out;
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace

bool WriteMessageJson(QIODevice& out, const TMailUnit& unit)
{
    // The keys in QJsonObject's order, which earlier output had.
    const struct
    {
        const char* key;
        QString value;
    } fields[] = {
        {"attachments", unit.Attachments},
        {"body", QString()}, // written from the unit, not copied
        {"category", unit.Category},
        {"date", unit.Date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
        {"from_address", unit.FromAddress},
        {"from_name", unit.FromName},
        {"message_id", unit.MessageId},
        {"sender_address", unit.SenderAddress},
        {"sender_name", unit.SenderName},
        {"source", unit.Source},
        {"subject", unit.Subject},
    };
    JsonWriter writer(out);
    bool first = true;
    for (const auto& field : fields) {
        writer.raw(first ? "{\"" : ",\"");
        first = false;
        writer.raw(field.key);
        writer.raw("\":");
        // The table's value for the body is empty; the view points straight at the unit's text.
        writer.string(qstrcmp(field.key, "body") == 0 ? QStringView(unit.Body) : QStringView(field.value));
    }
    writer.raw("}");
    return writer.finish();
}
