// GLib uses "signals" as a field name, which Qt defines as a macro: GMime goes first.
#include <gmime/gmime.h>

#include "MimeReader.h"
#include "platform/LargeText.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <deque>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// How many characters from in on are above U+000D, so that none of them is CR, LF or NUL: those
// are copied as they stand. Eight at a time where the processor allows.
qsizetype plainRun(const QChar* in, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi16(0x0D);
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Saturating subtraction leaves zero exactly where a character is U+000D or below.
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(chars, below), _mm_setzero_si128());
        if (const int mask = _mm_movemask_epi8(low))
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    while (i < size && in[i].unicode() > 0x0D)
        ++i;
    return i;
}

// Line breaks that are not CR LF. pendingCr carries a CR that ends one slice into the next.
template <typename Char>
qsizetype bareBreaks(const Char* text, qsizetype size, bool& pendingCr)
{
    qsizetype bare = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if constexpr (sizeof(Char) == 2) {
            if (!pendingCr) {
                i += plainRun(reinterpret_cast<const QChar*>(text + i), size - i);
                if (i == size)
                    break;
            }
        }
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
        for (qsizetype i = 0; i < size;) {
            if (!m_pendingCr) {
                const qsizetype run = plainRun(in + i, size - i);
                std::memcpy(out, in + i, size_t(run) * sizeof(QChar));
                out += run;
                i += run;
                if (i == size)
                    break;
            }
            const QChar c = in[i++];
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

// A piece of a body's bytes. A large one is mapped for it alone, so freeing it gives its pages
// back to the system at once, whatever the allocator would keep of a block that size.
class Piece
{
public:
    explicit Piece(qsizetype capacity) : m_capacity(std::max<qsizetype>(capacity, 1))
    {
        if (m_capacity >= MappedFrom) {
            void* block = mmap(nullptr, size_t(m_capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                throw std::bad_alloc();
            m_data = static_cast<char*>(block);
        } else {
            m_data = new char[size_t(m_capacity)];
        }
    }
    Piece(Piece&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_capacity(other.m_capacity), m_size(other.m_size)
    {
    }
    Piece& operator=(Piece&&) = delete;
    ~Piece()
    {
        if (!m_data)
            return;
        if (m_capacity >= MappedFrom)
            munmap(m_data, size_t(m_capacity));
        else
            delete[] m_data;
    }

    char* data() { return m_data; }
    qsizetype capacity() const { return m_capacity; }
    void setSize(qsizetype size) { m_size = size; }
    QByteArrayView view() const { return QByteArrayView(m_data, m_size); }

private:
    static constexpr qsizetype MappedFrom = 64 * 1024;
    char* m_data = nullptr;
    qsizetype m_capacity;
    qsizetype m_size = 0;
};

// A body's bytes in pieces of their own, each freed as soon as it has become text, so that the
// bytes and the text of a large body are never both whole in memory.
using Pieces = std::deque<Piece>;

// How many bytes at the end begin a UTF-8 character that is not complete there.
qsizetype incompleteUtf8Tail(const char* bytes, qsizetype size)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const uchar c = uchar(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The rest of stream in pieces of about a slice each, cut between UTF-8 characters where the bytes
// are UTF-8. atMost, when known, bounds the bytes to come, so a short body takes a short piece.
Pieces readPieces(GMimeStream* stream, gint64 atMost)
{
    Pieces pieces;
    char carry[4];
    qsizetype carried = 0;
    qsizetype taken = 0;
    for (;;) {
        const qsizetype room =
            atMost >= 0 ? std::clamp<qsizetype>(qsizetype(atMost) - taken, 1, LargeText::Slice) : LargeText::Slice;
        Piece piece(carried + room);
        std::copy(carry, carry + carried, piece.data());
        qsizetype filled = carried;
        while (filled < piece.capacity()) {
            const gssize read = g_mime_stream_read(stream, piece.data() + filled, size_t(piece.capacity() - filled));
            if (read <= 0)
                break;
            filled += read;
            taken += read;
        }
        const bool full = filled == piece.capacity();
        carried = full ? incompleteUtf8Tail(piece.data(), filled) : 0;
        std::copy(piece.data() + filled - carried, piece.data() + filled, carry);
        piece.setSize(filled - carried);
        if (filled > carried)
            pieces.push_back(std::move(piece));
        if (!full)
            break;
    }
    if (carried > 0) {
        Piece rest(carried);
        std::copy(carry, carry + carried, rest.data());
        rest.setSize(carried);
        pieces.push_back(std::move(rest));
    }
    return pieces;
}

// A stream on bytes that stay the caller's: GMime only reads them, and with the owner flag
// cleared it never frees or grows the array, so the array may stand on those bytes.
GPtr<GMimeStream> borrowedStream(GByteArray* array)
{
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(array));
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    return stream;
}

Pieces piecesOf(QByteArrayView bytes)
{
    GByteArray array{reinterpret_cast<guint8*>(const_cast<char*>(bytes.data())), guint(bytes.size())};
    return readPieces(borrowedStream(&array).get(), bytes.size());
}

// Room for decoded characters, grown as needed and never zero-filled: the decoder writes every
// character before it is read.
class Scratch
{
public:
    QChar* room(qsizetype size)
    {
        if (size > m_size) {
            m_data = std::make_unique_for_overwrite<QChar[]>(size_t(size));
            m_size = size;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<QChar[]> m_data;
    qsizetype m_size = 0;
};

// What pieces in a charset come to: the length of the text with every line end made CR LF, and
// whether every byte was in that charset (an incomplete character at the very end is left out).
struct Measure
{
    qsizetype length = 0;
    bool inCharset = true;
};

Measure measure(const Pieces& pieces, const char* charset, Scratch& scratch)
{
    QStringDecoder decoder(charset);
    Measure m;
    bool pendingCr = false;
    for (const Piece& piece : pieces) {
        QChar* room = scratch.room(decoder.requiredSpace(piece.view().size()));
        const qsizetype size = decoder.appendToBuffer(room, piece.view()) - room;
        m.length += size + bareBreaks(reinterpret_cast<const char16_t*>(room), size, pendingCr);
    }
    m.length += pendingCr ? 1 : 0;
    m.inCharset = decoder.isValid() && !decoder.hasError();
    return m;
}

// The text of pieces in a charset, every line end CR LF and a NUL, which would end the body
// wherever it travels as C text, a blank, as in single-line fields. Each piece is freed once it
// is text; the text's pages are only touched as it is written.
QString decodePieces(Pieces& pieces, const char* charset, const Measure& m, Scratch& scratch)
{
    BodyText text(m.length);
    QStringDecoder decoder(charset);
    while (!pieces.empty()) {
        const QByteArrayView piece = pieces.front().view();
        QChar* room = scratch.room(decoder.requiredSpace(piece.size()));
        const QChar* end = decoder.appendToBuffer(room, piece);
        text.append(room, end - room);
        pieces.pop_front();
    }
    return text.finish();
}

// The same for a body of one piece, as most mail is: decoded once, then measured and copied.
std::optional<QString> decodeOnce(QByteArrayView bytes, const char* charset, Scratch& scratch)
{
    QStringDecoder decoder(charset);
    QChar* room = scratch.room(decoder.requiredSpace(bytes.size()));
    const qsizetype size = decoder.appendToBuffer(room, bytes) - room;
    if (!decoder.isValid() || decoder.hasError())
        return std::nullopt;
    bool pendingCr = false;
    const qsizetype bare = bareBreaks(reinterpret_cast<const char16_t*>(room), size, pendingCr);
    BodyText text(size + bare + (pendingCr ? 1 : 0));
    text.append(room, size);
    return text.finish();
}

// The text of a part in its declared charset; undeclared, unknown or not what the bytes are in:
// UTF-8 when they are valid UTF-8, else ISO-8859-1 (which never fails).
QString decodeText(Pieces&& pieces, const char* charset)
{
    Scratch scratch;
    const auto inCharset = [&](const char* name) -> std::optional<QString> {
        if (pieces.size() <= 1)
            return decodeOnce(pieces.empty() ? QByteArrayView() : pieces.front().view(), name, scratch);
        const Measure m = measure(pieces, name, scratch);
        if (!m.inCharset)
            return std::nullopt;
        return decodePieces(pieces, name, m, scratch);
    };
    const char* canonical = charset && *charset ? g_mime_charset_canon_name(charset) : nullptr;
    if (canonical && g_ascii_strcasecmp(canonical, "utf-8") != 0 && g_ascii_strcasecmp(canonical, "us-ascii") != 0) {
        for (const char* name : {charset, canonical}) {
            if (!QStringDecoder(name).isValid())
                continue;
            if (std::optional<QString> text = inCharset(name))
                return std::move(*text);
            break;
        }
    }
    if (pieces.empty() || incompleteUtf8Tail(pieces.back().view().data(), pieces.back().view().size()) == 0) {
        if (std::optional<QString> text = inCharset("UTF-8"))
            return std::move(*text);
    }
    return std::move(*inCharset("ISO-8859-1"));
}

QString decodeUndeclared(QByteArrayView bytes)
{
    return decodeText(piecesOf(bytes), nullptr);
}

bool isIdentityEncoding(GMimeContentEncoding encoding)
{
    return encoding == GMIME_CONTENT_ENCODING_DEFAULT || encoding == GMIME_CONTENT_ENCODING_7BIT
           || encoding == GMIME_CONTENT_ENCODING_8BIT || encoding == GMIME_CONTENT_ENCODING_BINARY;
}

// The bytes of the part chosen as the body, its transfer encoding undone, in pieces of their own.
Pieces bodyPieces(GMimeObject* object)
{
    if (GMIME_IS_PART(object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        GMimeStream* stream = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
        if (!stream)
            return {};
        g_mime_stream_reset(stream);
        // Decoding never makes the content larger.
        const gint64 length = g_mime_stream_length(stream);
        const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
        if (isIdentityEncoding(encoding))
            return readPieces(stream, length);
        GPtr<GMimeStream> decoded(g_mime_stream_filter_new(stream));
        GPtr<GMimeFilter> filter(g_mime_filter_basic_new(encoding, FALSE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(decoded.get()), filter.get());
        return readPieces(decoded.get(), length);
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (!inner)
            return {};
        GPtr<GMimeStream> written(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, written.get());
        g_mime_stream_reset(written.get());
        return readPieces(written.get(), g_mime_stream_length(written.get()));
    }
    return {};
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
void readAddress(GMimeObject* object, const char* header, InternetAddressList* list, QString& address, QString& name)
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
    case GMIME_WARN_DUPLICATED_HEADER:
        return "duplicated header";
    case GMIME_WARN_DUPLICATED_PARAMETER:
        return "duplicated parameter";
    case GMIME_WARN_UNENCODED_8BIT_HEADER:
        return "unencoded 8-bit header";
    case GMIME_WARN_INVALID_CONTENT_TYPE:
        return "invalid content type";
    case GMIME_WARN_INVALID_RFC2047_HEADER_VALUE:
        return "invalid encoded word";
    case GMIME_WARN_MALFORMED_MULTIPART:
        return "malformed multipart";
    case GMIME_WARN_TRUNCATED_MESSAGE:
        return "truncated message";
    case GMIME_WARN_MALFORMED_MESSAGE:
        return "malformed message";
    case GMIME_CRIT_INVALID_HEADER_NAME:
        return "invalid header name";
    case GMIME_CRIT_CONFLICTING_HEADER:
        return "conflicting header";
    case GMIME_CRIT_CONFLICTING_PARAMETER:
        return "conflicting parameter";
    case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
        return "multipart without boundary";
    case GMIME_WARN_INVALID_PARAMETER:
        return "invalid parameter";
    case GMIME_WARN_INVALID_ADDRESS_LIST:
        return "invalid address list";
    case GMIME_CRIT_NESTING_OVERFLOW:
        return "nesting too deep";
    case GMIME_WARN_PART_WITHOUT_CONTENT:
        return "part without content";
    case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
        return "part without headers or content";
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
// the reader's own and frees it once the body's bytes are copied out in pieces, before they
// become text, so a large message is never held whole as bytes and as text at once.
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
        Pieces pieces = piecesOf(raw);
        if (releaseRaw)
            releaseRaw();
        content.body = decodeText(std::move(pieces), nullptr);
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
    Pieces pieces = bodyPieces(bodyPart);
    message.reset(); // the body's bytes are a copy of their own: GMime and raw are done
    parser.reset();
    stream.reset();
    if (releaseRaw)
        releaseRaw();
    content.body = decodeText(std::move(pieces), charset.isNull() ? nullptr : charset.constData());
    return content;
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

MimeBuffer::~MimeBuffer()
{
    g_byte_array_free(m_bytes, TRUE);
}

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

qsizetype MimeBuffer::size() const
{
    return qsizetype(m_bytes->len);
}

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
