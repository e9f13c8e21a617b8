// GLib uses "signals" as a field name, which Qt defines as a macro: GMime goes first.
#include <gmime/gmime.h>

#include "MimeReader.h"

#include <functional>
#include <memory>
#include <mutex>

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

bool isUtf8(const QByteArray& bytes)
{
    return g_utf8_validate(bytes.constData(), bytes.size(), nullptr);
}

// Bytes of unknown charset: UTF-8 when they are valid UTF-8, else ISO-8859-1 (which never fails).
QString decodeUndeclared(const QByteArray& bytes)
{
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// Every line break becomes CR LF, as the body is kept as lines joined by CR LF. Works on any
// ASCII-compatible encoding; most parts need no change, so they are not copied.
QByteArray withCrLf(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype bare = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if ((data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')))
            ++bare;
    }
    if (bare == 0)
        return bytes;
    QByteArray out;
    out.reserve(size + bare);
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == '\r') {
            out += "\r\n";
            if (i + 1 < size && data[i + 1] == '\n')
                ++i;
        } else if (data[i] == '\n') {
            out += "\r\n";
        } else {
            out += data[i];
        }
    }
    return out;
}

// A NUL would end the body wherever it travels as C text: it becomes a blank, as in single-line fields.
QByteArray withoutNul(const QByteArray& bytes)
{
    return bytes.contains('\0') ? QByteArray(bytes).replace('\0', ' ') : bytes;
}

// The text of a part in its declared charset; undeclared or unknown: UTF-8, else ISO-8859-1.
QString decodeText(const QByteArray& raw, const char* charset)
{
    const QByteArray bytes = withoutNul(raw);
    const char* canonical = charset && *charset ? g_mime_charset_canon_name(charset) : nullptr;
    if (canonical && g_ascii_strcasecmp(canonical, "utf-8") != 0 && g_ascii_strcasecmp(canonical, "us-ascii") != 0) {
        if (g_ascii_strcasecmp(canonical, "iso-8859-1") == 0)
            return QString::fromLatin1(withCrLf(bytes));
        iconv_t cd = g_mime_iconv_open("UTF-8", charset);
        if (cd != (iconv_t)-1) {
            char* text = g_mime_iconv_strndup(cd, bytes.constData(), size_t(bytes.size()));
            g_mime_iconv_close(cd);
            if (text) {
                const QByteArray utf8(text);
                g_free(text);
                return QString::fromUtf8(withCrLf(utf8));
            }
        }
    }
    return decodeUndeclared(withCrLf(bytes));
}

QByteArray streamBytes(GMimeStream* stream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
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

QString leafText(GMimeObject* object)
{
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    if (GMIME_IS_PART(object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        if (!content)
            return {};
        g_mime_data_wrapper_write_to_stream(content, out.get()); // undoes base64 / QP
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (!inner)
            return {};
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out.get());
    }
    return decodeText(streamBytes(out.get()), g_mime_object_get_content_type_parameter(object, "charset"));
}

// Leaves in message order; a later text part replaces an earlier one.
void walkParts(GMimeObject* object, MimeContent& content)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            walkParts(g_mime_multipart_get_part(multipart, i), content);
        return;
    }
    if (isAttachment(object))
        ++content.attachmentCount;
    else
        content.body = leafText(object);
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
    return decodeUndeclared(value.trimmed());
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
        text += QStringLiteral(": ") + decodeUndeclared(QByteArray(item));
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

MimeContent readMessage(GMimeStream* stream, const std::function<QByteArray()>& rawBytes)
{
    ensureGMimeInit();
    MimeContent content;

    std::unique_ptr<GMimeParserOptions, OptionsFree> options(g_mime_parser_options_new());
    g_mime_parser_options_set_warning_callback(options.get(), collectWarning, &content.warnings);

    // The parser keeps substreams of the stream for the parts' contents instead of copies.
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.get()));
    if (!message) {
        content.warnings.append(QStringLiteral("unreadable message; its raw text is kept as the body"));
        content.body = decodeUndeclared(withCrLf(withoutNul(rawBytes())));
        return content;
    }

    GMimeObject* object = GMIME_OBJECT(message.get());
    content.messageId = rawHeader(object, "Message-ID");
    readAddress(object, "From", g_mime_message_get_from(message.get()), content.fromAddress, content.fromName);
    readAddress(object, "Sender", g_mime_message_get_sender(message.get()), content.senderAddress, content.senderName);
    content.subject = fromUtf8(g_mime_message_get_subject(message.get()));
    content.date = localDate(message.get());
    if (GMimeObject* body = g_mime_message_get_mime_part(message.get()))
        walkParts(body, content);
    return content;
}

} // namespace

MimeContent ReadMimeMessage(const QByteArray& raw)
{
    ensureGMimeInit();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    return readMessage(stream.get(), [&raw] { return raw; });
}

MimeContent ReadMimeMessage(const MimeBuffer& raw)
{
    ensureGMimeInit();
    GByteArray* bytes = raw.m_bytes;
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(bytes));
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE); // the buffer stays the caller's
    return readMessage(stream.get(), [bytes] {
        return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    });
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

QByteArray MimeBuffer::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes->data), qsizetype(m_bytes->len));
}

void MimeBuffer::release()
{
    g_byte_array_free(m_bytes, TRUE);
    m_bytes = g_byte_array_new();
}
