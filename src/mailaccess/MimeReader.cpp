// GLib uses "signals" as a field name, which Qt defines as a macro: GMime goes first.
#include <gmime/gmime.h>

#include "MimeReader.h"
#include "platform/LargeText.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Line breaks that are not CR LF. pendingCr carries a CR that ends one slice into the next.
template <typename Char>
qsizetype bareBreaks(const Char* text, qsizetype size, bool& pendingCr)
{
    qsizetype bare = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const Char c = text[i];
        if (pendingCr) {
            pendingCr = false;
            if (c == '\n')
                continue;
            ++bare;
        }
        if (c == '\r')
            pendingCr = true;
        else if (c == '\n')
            ++bare;
    }
    return bare;
}

// The text of a body, written slice by slice into one allocation: every line break becomes
// CR LF (the body is kept as lines joined by CR LF) and a NUL, which would end the body wherever
// it travels as C text, becomes a blank, as in single-line fields.
class BodyText
{
public:
    explicit BodyText(qsizetype capacity) : m_text(capacity, Qt::Uninitialized) {}

    void append(const QChar* in, qsizetype size)
    {
        if (m_size + 2 * size + 2 > m_text.size()) { // at most two characters for each: count exactly
            bool pendingAfter = m_pendingCr;
            const qsizetype bare = bareBreaks(reinterpret_cast<const char16_t*>(in), size, pendingAfter);
            makeRoom(size + bare + (m_pendingCr ? 1 : 0) - (pendingAfter ? 1 : 0));
        }
        QChar* out = m_text.data() + m_size;
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = in[i];
            if (m_pendingCr) {
                m_pendingCr = false;
                *out++ = u'\r';
                *out++ = u'\n';
                if (c == u'\n')
                    continue;
            }
            if (c == u'\r') {
                m_pendingCr = true;
            } else if (c == u'\n') {
                *out++ = u'\r';
                *out++ = u'\n';
            } else {
                *out++ = c.isNull() ? QChar(u' ') : c;
            }
        }
        m_size = out - m_text.constData();
    }

    QString finish()
    {
        if (m_pendingCr) {
            makeRoom(2);
            m_text.data()[m_size++] = u'\r';
            m_text.data()[m_size++] = u'\n';
        }
        m_text.truncate(m_size);
        if (m_text.capacity() > m_size + m_size / 4 + 64)
            m_text.squeeze(); // text of several bytes a character: give back the room set aside
        return std::move(m_text);
    }

private:
    // The room is measured before the text is written; this only guards the measure.
    void makeRoom(qsizetype more)
    {
        if (m_size + more > m_text.size())
            m_text.resize(std::max(m_size + more, m_text.size() + m_text.size() / 2));
    }

    QString m_text;
    qsizetype m_size = 0;
    bool m_pendingCr = false;
};

// Bytes in the given encoding as text. With scrap, the bytes are the reader's own, to be freed
// after: their pages go back as they are decoded, so a large body is never whole in memory both
// as bytes and as text.
QString decodeLines(QByteArrayView bytes, QStringConverter::Encoding encoding, bool scrap)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    bool pendingCr = false;
    const qsizetype bare = bareBreaks(data, size, pendingCr) + (pendingCr ? 1 : 0);
    BodyText text(size + bare); // never more characters than bytes, in either encoding
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    std::vector<QChar> slice(size_t(std::min(size, LargeText::Slice)) + 4);
    LargeText::ScrapBehind scrapped(data, scrap);
    for (qsizetype at = 0; at < size;) {
        const qsizetype end = encoding == QStringConverter::Utf8 ? LargeText::utf8SliceEnd(data, size, at)
                                                                 : std::min(size, at + LargeText::Slice);
        const QChar* decoded = decoder.appendToBuffer(slice.data(), QByteArrayView(data + at, end - at));
        text.append(slice.data(), decoded - slice.data());
        scrapped.readTo(data + end);
        at = end;
    }
    return text.finish();
}

// Bytes of unknown charset: UTF-8 when they are valid UTF-8, else ISO-8859-1 (which never fails).
QString decodeUndeclared(QByteArrayView bytes, bool scrap = false)
{
    return decodeLines(bytes, bytes.isValidUtf8() ? QStringConverter::Utf8 : QStringConverter::Latin1, scrap);
}

// Runs bytes through iconv to UTF-8 in slices, handing each piece of output (whole characters)
// to put; with scrap, the input's pages go back behind it. False when the bytes are not in the
// charset. An incomplete character at the very end is left out.
template <typename Put>
bool convertSlices(iconv_t cd, QByteArrayView bytes, bool scrap, Put&& put)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> out(64 * 1024);
    char* in = const_cast<char*>(bytes.data()); // iconv only reads it
    const char* end = in + bytes.size();
    LargeText::ScrapBehind scrapped(in, scrap);
    while (in < end) {
        size_t inLeft = size_t(std::min<qsizetype>(end - in, LargeText::Slice));
        const bool last = in + inLeft == end;
        char* to = out.data();
        size_t outLeft = out.size();
        const int error = iconv(cd, &in, &inLeft, &to, &outLeft) == size_t(-1) ? errno : 0;
        put(out.data(), to - out.data());
        scrapped.readTo(in);
        if (error == EINVAL && last)
            break;
        if (error && error != E2BIG && error != EINVAL)
            return false; // E2BIG: the output was full; EINVAL: the next slice holds the rest
    }
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, &to, &outLeft); // what a stateful charset still holds
    put(out.data(), to - out.data());
    return true;
}

// The text of bytes in a charset iconv knows: measured in a first pass, which also finds out
// whether the bytes are in that charset at all, then written into one allocation.
QString decodeConverted(iconv_t cd, QByteArrayView bytes, bool scrap, bool& ok)
{
    qsizetype utf8 = 0;
    qsizetype bare = 0;
    bool pendingCr = false;
    ok = convertSlices(cd, bytes, false, [&](const char* piece, qsizetype size) {
        utf8 += size;
        bare += bareBreaks(piece, size, pendingCr);
    });
    if (!ok)
        return {};
    BodyText text(utf8 + bare + (pendingCr ? 1 : 0));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::vector<QChar> slice(64 * 1024 + 4);
    convertSlices(cd, bytes, scrap, [&](const char* piece, qsizetype size) {
        const QChar* decoded = decoder.appendToBuffer(slice.data(), QByteArrayView(piece, size));
        text.append(slice.data(), decoded - slice.data());
    });
    return text.finish();
}

// The text of a part in its declared charset; undeclared or unknown: UTF-8, else ISO-8859-1.
QString decodeText(QByteArrayView bytes, const char* charset, bool scrap)
{
    const char* canonical = charset && *charset ? g_mime_charset_canon_name(charset) : nullptr;
    if (canonical && g_ascii_strcasecmp(canonical, "utf-8") != 0 && g_ascii_strcasecmp(canonical, "us-ascii") != 0) {
        if (g_ascii_strcasecmp(canonical, "iso-8859-1") == 0)
            return decodeLines(bytes, QStringConverter::Latin1, scrap);
        iconv_t cd = g_mime_iconv_open("UTF-8", charset);
        if (cd != (iconv_t)-1) {
            bool ok = false;
            QString text = decodeConverted(cd, bytes, scrap, ok);
            g_mime_iconv_close(cd);
            if (ok)
                return text;
        }
    }
    return decodeUndeclared(bytes, scrap);
}

struct ByteArrayFree
{
    void operator()(GByteArray* array) const { g_byte_array_free(array, TRUE); }
};

// The bytes of the part chosen as the body, its transfer encoding undone: a view into the
// message where they stand there as they are, else a decoded copy of their own.
struct BodyBytes
{
    QByteArrayView view;
    std::unique_ptr<GByteArray, ByteArrayFree> owned;
};

bool isIdentityEncoding(GMimeContentEncoding encoding)
{
    return encoding == GMIME_CONTENT_ENCODING_DEFAULT || encoding == GMIME_CONTENT_ENCODING_7BIT
        || encoding == GMIME_CONTENT_ENCODING_8BIT || encoding == GMIME_CONTENT_ENCODING_BINARY;
}

// The bytes of a stream that is a window on a memory stream, as the parser makes for the parts
// of a message held in memory; false when it is anything else.
bool memoryWindow(GMimeStream* stream, QByteArrayView& view)
{
    if (!stream || !GMIME_IS_STREAM_MEM(stream))
        return false;
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!array)
        return false;
    const gint64 length = gint64(array->len);
    const gint64 start = std::clamp<gint64>(stream->bound_start, 0, length);
    const gint64 end = stream->bound_end < 0 ? length : std::clamp<gint64>(stream->bound_end, start, length);
    view = QByteArrayView(reinterpret_cast<const char*>(array->data) + start, qsizetype(end - start));
    return true;
}

BodyBytes bodyBytes(GMimeObject* object)
{
    BodyBytes bytes;
    if (GMIME_IS_PART(object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        if (!content)
            return bytes;
        GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
        if (isIdentityEncoding(g_mime_data_wrapper_get_encoding(content)) && memoryWindow(stream, bytes.view))
            return bytes;
        // Decoding never makes the content larger: room for it all at once, no regrowing.
        const gint64 length = stream ? g_mime_stream_length(stream) : -1;
        bytes.owned.reset(g_byte_array_sized_new(guint(std::clamp<gint64>(length, 0, G_MAXINT32))));
        GPtr<GMimeStream> out(g_mime_stream_mem_new_with_byte_array(bytes.owned.get()));
        g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(out.get()), FALSE);
        g_mime_data_wrapper_write_to_stream(content, out.get()); // undoes base64 / QP
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (!inner)
            return bytes;
        bytes.owned.reset(g_byte_array_new());
        GPtr<GMimeStream> out(g_mime_stream_mem_new_with_byte_array(bytes.owned.get()));
        g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(out.get()), FALSE);
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out.get());
    }
    if (bytes.owned)
        bytes.view = QByteArrayView(reinterpret_cast<const char*>(bytes.owned->data), qsizetype(bytes.owned->len));
    return bytes;
}

bool isTextType(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type && g_ascii_strcasecmp(g_mime_content_type_get_media_type(type), "text") == 0;
}

// A file name given by an inline disposition makes a picture a file, not the text of the
// message; several mail clients send their plain text that way too, so text/* stays text.
bool isAttachment(GMimeObject* object)
{
    if (GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object)) {
        if (g_mime_content_disposition_is_attachment(disposition))
            return true;
        if (g_mime_content_disposition_get_parameter(disposition, "filename") && !isTextType(object))
            return true;
    }
    return g_mime_object_get_content_type_parameter(object, "name") != nullptr;
}

// Leaves in message order; the body is the last one that is not an attachment.
void walkParts(GMimeObject* object, MimeContent& content, GMimeObject*& bodyPart)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            walkParts(g_mime_multipart_get_part(multipart, i), content, bodyPart);
        return;
    }
    if (isAttachment(object))
        ++content.attachmentCount;
    else
        bodyPart = object;
}

// The first mailbox of an address list, looking inside groups.
InternetAddressMailbox* firstMailbox(InternetAddressList* list)
{
    if (!list)
        return nullptr;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return INTERNET_ADDRESS_MAILBOX(address);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            if (auto* inner = firstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
                return inner;
        }
    }
    return nullptr;
}

bool holdsGroup(InternetAddressList* list)
{
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        if (INTERNET_ADDRESS_IS_GROUP(internet_address_list_get_address(list, i)))
            return true;
    }
    return false;
}

// The display name of a header that names no address ("Mail Delivery System" <>, as every
// bounce has), which GMime gives no mailbox for; empty when there is none.
QString nameWithoutAddress(GMimeObject* object, const char* header)
{
    const char* value = g_mime_object_get_header(object, header);
    if (!value)
        return {};
    char* decoded = g_mime_utils_header_decode_phrase(nullptr, value);
    QString name = QString::fromUtf8(decoded).trimmed();
    g_free(decoded);
    if (!name.endsWith(QLatin1String("<>")))
        return {};
    name.chop(2);
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('@')) ? QString() : name;
}

// A group without members ("Undisclosed recipients:;") gives an empty address and name.
void readAddress(GMimeObject* object, const char* header, InternetAddressList* list, QString& address,
                 QString& name)
{
    if (InternetAddressMailbox* mailbox = firstMailbox(list)) {
        address = fromUtf8(internet_address_mailbox_get_addr(mailbox));
        name = fromUtf8(internet_address_get_name(INTERNET_ADDRESS(mailbox)));
    } else if (!holdsGroup(list)) {
        name = nameWithoutAddress(object, header);
    }
}

// The header as it stands in the message, only unfolded and trimmed.
QString rawHeader(GMimeObject* object, const char* name)
{
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
    if (!header)
        return {};
    QByteArray value(g_mime_header_get_raw_value(header));
    value.replace("\r", "").replace("\n", "");
    const QByteArray trimmed = value.trimmed();
    return trimmed.isValidUtf8() ? QString::fromUtf8(trimmed) : QString::fromLatin1(trimmed);
}

QDateTime localDate(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message);
    if (!date)
        return {};
    const qint64 msecs = g_date_time_to_unix(date) * 1000 + g_date_time_get_microsecond(date) / 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
}

const char* warningName(GMimeParserWarning code)
{
    switch (code) {
    case GMIME_WARN_DUPLICATED_HEADER: return "duplicated header";
    case GMIME_WARN_DUPLICATED_PARAMETER: return "duplicated parameter";
    case GMIME_WARN_UNENCODED_8BIT_HEADER: return "unencoded 8-bit header";
    case GMIME_WARN_INVALID_CONTENT_TYPE: return "invalid content type";
    case GMIME_WARN_INVALID_RFC2047_HEADER_VALUE: return "invalid encoded word";
    case GMIME_WARN_MALFORMED_MULTIPART: return "malformed multipart";
    case GMIME_WARN_TRUNCATED_MESSAGE: return "truncated message";
    case GMIME_WARN_MALFORMED_MESSAGE: return "malformed message";
    case GMIME_CRIT_INVALID_HEADER_NAME: return "invalid header name";
    case GMIME_CRIT_CONFLICTING_HEADER: return "conflicting header";
    case GMIME_CRIT_CONFLICTING_PARAMETER: return "conflicting parameter";
    case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY: return "multipart without boundary";
    case GMIME_WARN_INVALID_PARAMETER: return "invalid parameter";
    case GMIME_WARN_INVALID_ADDRESS_LIST: return "invalid address list";
    case GMIME_CRIT_NESTING_OVERFLOW: return "nesting too deep";
    case GMIME_WARN_PART_WITHOUT_CONTENT: return "part without content";
    case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT: return "part without headers or content";
    }
    return "parser warning";
}

void collectWarning(gint64 offset, GMimeParserWarning code, const gchar* item, gpointer data)
{
    auto* warnings = static_cast<QStringList*>(data);
    QString text = QStringLiteral("%1 at offset %2").arg(QLatin1String(warningName(code))).arg(offset);
    if (item && *item)
        text += QStringLiteral(": ") + decodeUndeclared(QByteArrayView(item));
    warnings->append(text);
}

struct OptionsFree
{
    void operator()(GMimeParserOptions* options) const { g_mime_parser_options_free(options); }
};

} // namespace

void ensureGMimeInit()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

namespace {

// Real headers are a few KB, long Received and signature chains some 100 KB; the parser holds
// each header twice (raw and unfolded), so a message of headers alone would cost three times
// its size and more.
constexpr qsizetype MaxHeaderSectionBytes = 1 << 20;

// Where the body of raw starts: after its first blank line; raw's size when it has none.
qsizetype bodyStart(QByteArrayView raw)
{
    for (qsizetype i = raw.indexOf('\n'); i >= 0; i = raw.indexOf('\n', i + 1)) {
        if (i + 1 < raw.size() && raw[i + 1] == '\n')
            return i + 2;
        if (i + 2 < raw.size() && raw[i + 1] == '\r' && raw[i + 2] == '\n')
            return i + 3;
    }
    return raw.size();
}

MimeContent readBytes(const QByteArray& raw, const std::function<void()>& releaseRaw);

// Parses the message in stream, whose bytes are raw. releaseRaw, when given, says that raw is
// the reader's own and frees it: a body decoded into a copy of its own frees raw before it
// becomes text, and a body that stands in raw as it is gives raw's pages back as it becomes
// text. Either way a large message is never held whole as bytes and as text at once.
MimeContent readMessage(GPtr<GMimeStream> stream, QByteArrayView raw, const std::function<void()>& releaseRaw)
{
    if (raw.size() > MaxHeaderSectionBytes) {
        if (const qsizetype start = bodyStart(raw); start > MaxHeaderSectionBytes) {
            // The whole lines of the first MiB of headers, the blank line, the body.
            const qsizetype cut = raw.first(MaxHeaderSectionBytes).lastIndexOf('\n') + 1;
            QByteArray bounded;
            bounded.reserve(cut + 2 + raw.size() - start);
            bounded.append(raw.first(cut));
            bounded.append("\r\n");
            bounded.append(raw.sliced(start));
            stream.reset();
            if (releaseRaw)
                releaseRaw();
            MimeContent content = readBytes(bounded, [&bounded] { bounded = QByteArray(); });
            content.warnings.prepend(
                QStringLiteral("the header lines after the first %1 bytes were left out").arg(MaxHeaderSectionBytes));
            return content;
        }
    }
    MimeContent content;

    std::unique_ptr<GMimeParserOptions, OptionsFree> options(g_mime_parser_options_new());
    g_mime_parser_options_set_warning_callback(options.get(), collectWarning, &content.warnings);

    // The parser keeps windows on the stream for the parts' contents instead of copies.
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.get()));
    if (!message) {
        content.warnings.append(QStringLiteral("unreadable message; its raw text is kept as the body"));
        parser.reset();
        stream.reset();
        content.body = decodeUndeclared(raw, bool(releaseRaw));
        return content;
    }

    GMimeObject* object = GMIME_OBJECT(message.get());
    content.messageId = rawHeader(object, "Message-ID");
    readAddress(object, "From", g_mime_message_get_from(message.get()), content.fromAddress, content.fromName);
    readAddress(object, "Sender", g_mime_message_get_sender(message.get()), content.senderAddress, content.senderName);
    content.subject = fromUtf8(g_mime_message_get_subject(message.get()));
    content.date = localDate(message.get());
    GMimeObject* bodyPart = nullptr;
    if (GMimeObject* body = g_mime_message_get_mime_part(message.get()))
        walkParts(body, content, bodyPart);
    if (!bodyPart)
        return content;
    const QByteArray charset(g_mime_object_get_content_type_parameter(bodyPart, "charset"));
    const BodyBytes bytes = bodyBytes(bodyPart);
    message.reset(); // the body's bytes are a window on raw or a copy of their own: GMime is done
    parser.reset();
    stream.reset();
    if (bytes.owned && releaseRaw)
        releaseRaw();
    const bool scrap = bytes.owned || releaseRaw;
    content.body = decodeText(bytes.view, charset.isNull() ? nullptr : charset.constData(), scrap);
    return content;
}

// A stream on bytes that stay the caller's: GMime only reads them, and with the owner flag
// cleared it never frees or grows the array, so the array may stand on those bytes.
GPtr<GMimeStream> borrowedStream(GByteArray* array)
{
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(array));
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    return stream;
}

MimeContent readBytes(const QByteArray& raw, const std::function<void()>& releaseRaw)
{
    ensureGMimeInit();
    GByteArray array{reinterpret_cast<guint8*>(const_cast<char*>(raw.constData())), guint(raw.size())};
    return readMessage(borrowedStream(&array), raw, releaseRaw);
}

} // namespace

MimeContent ReadMimeMessage(const QByteArray& raw)
{
    return readBytes(raw, {});
}

MimeContent ReadMimeMessage(QByteArray&& raw)
{
    QByteArray held = std::move(raw);
    if (!held.isDetached()) // shared with a copy elsewhere, or not ours at all
        return readBytes(held, {});
    return readBytes(held, [&held] { held = QByteArray(); });
}

MimeContent ReadMimeMessage(const MimeBuffer& raw)
{
    ensureGMimeInit();
    return readMessage(borrowedStream(raw.m_bytes), raw.view(), {});
}

MimeContent ReadMimeMessage(MimeBuffer&& raw)
{
    ensureGMimeInit();
    MimeContent content = readMessage(borrowedStream(raw.m_bytes), raw.view(), [&raw] { raw.release(); });
    raw.release();
    return content;
}

MimeBuffer::MimeBuffer() : m_bytes(g_byte_array_new()) {}

MimeBuffer::~MimeBuffer() { g_byte_array_free(m_bytes, TRUE); }

void MimeBuffer::reserve(qsizetype bytes)
{
    if (bytes > qsizetype(m_bytes->len)) {
        const guint length = m_bytes->len;
        g_byte_array_set_size(m_bytes, guint(bytes)); // GLib has no reserve; grow, then shrink back
        g_byte_array_set_size(m_bytes, length);
    }
}

void MimeBuffer::append(const char* data, qsizetype size)
{
    g_byte_array_append(m_bytes, reinterpret_cast<const guint8*>(data), guint(size));
}

qsizetype MimeBuffer::size() const { return qsizetype(m_bytes->len); }

QByteArrayView MimeBuffer::view() const
{
    return QByteArrayView(reinterpret_cast<const char*>(m_bytes->data), qsizetype(m_bytes->len));
}

QByteArray MimeBuffer::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes->data), qsizetype(m_bytes->len));
}

void MimeBuffer::release()
{
    g_byte_array_free(m_bytes, TRUE);
    m_bytes = g_byte_array_new();
}
