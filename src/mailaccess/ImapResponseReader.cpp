/*
 * Turns the byte stream of an IMAP server into parsed responses. append adds bytes as they come,
 * and next cuts them into lines and literals until one response is whole, keeping its state
 * between calls. parse then walks the lines with Tokens, where a value that was a literal holds an
 * index into the response's literals. That index works only because both sides count literals in
 * the order of arrival. Once the stream is found broken it stays broken.
 */
#include "ImapResponseReader.h"

#include "MimeReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MaxDepth = 64; // lists nest a few levels deep (BODYSTRUCTURE); a deeper one is hostile

bool isStatusWord(const QByteArray& upper)
{
    return upper == "OK" || upper == "NO" || upper == "BAD" || upper == "BYE" || upper == "PREAUTH";
}

bool isAtomChar(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken for
    // control characters. Backslash and * are let through, so flags such as \Seen read as atoms; ]
    // is not, so that a response code ends there.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f && c != '(' && c != ')' && c != '"' && c != '{' && c != ']';
}

// The size in a literal marker that ends line ("{123}" or "{123+}"), or -1 when it ends in none.
qint64 literalMarker(const QByteArray& line, qsizetype* start = nullptr)
{
    if (!line.endsWith('}'))
        return -1;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return -1;
    // In "{123+}" end steps back over the plus sign, leaving "123"; "{}" and "{+}" leave no digits
    // and are no marker. At most 18 digits are taken, which always fit in a qint64.
    qsizetype end = line.size() - 1;
    if (end > open + 1 && line[end - 1] == '+')
        --end;
    const QByteArray digits = line.mid(open + 1, end - open - 1);
    if (digits.isEmpty() || digits.size() > 18
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    if (start)
        *start = open;
    return digits.toLongLong();
}

// Walks the lines of one response, literal markers standing for their literals.
class Tokens
{
public:
    // Keeps a pointer, so the list must outlive the object. Copies are cheap and have their own
    // position, which statusText uses to try a parse and go back.
    explicit Tokens(const QList<QByteArray>& lines) : m_lines(&lines) {}

    QByteArray error;

    const QByteArray& line() const { return (*m_lines)[m_line]; }
    bool lineEnded() const { return m_pos >= line().size(); }
    bool atEnd() const { return m_line == m_lines->size() - 1 && lineEnded(); }
    char peek() const { return lineEnded() ? '\0' : line()[m_pos]; }
    void skipSpaces()
    {
        while (!lineEnded() && line()[m_pos] == ' ')
            ++m_pos;
    }
    QByteArray word()
    {
        const qsizetype start = m_pos;
        while (!lineEnded() && line()[m_pos] != ' ')
            ++m_pos;
        return line().mid(start, m_pos - start);
    }
    QByteArray rest()
    {
        const QByteArray text = line().mid(m_pos);
        m_pos = line().size();
        return text;
    }
    void advance() { ++m_pos; }

    bool fail(const QByteArray& why)
    {
        // The first reason is kept, because it is the one closest to the cause.
        if (error.isEmpty())
            error = why;
        return false;
    }

    // Values separated by blanks until the line's end, or until stop (consumed) when given.
    bool values(QList<ImapValue>& out, char stop, int depth)
    {
        for (;;) {
            skipSpaces();
            if (stop && peek() == stop) {
                advance();
                return true;
            }
            // With a stop character the end of the line means an unclosed list. Without one, the
            // values may end only on the last line; an earlier line ends in a literal marker that
            // should have led on to the next.
            if (lineEnded())
                return stop ? fail("a list does not end")
                            : (m_line == m_lines->size() - 1 || fail("a literal is out of place"));
            ImapValue value;
            if (!read(value, depth))
                return false;
            out.append(std::move(value));
        }
    }

    bool read(ImapValue& value, int depth)
    {
        // read and values call each other for each nested list, so this bound also limits the
        // stack a response can use.
        if (depth > MaxDepth)
            return fail("lists nest too deeply");
        const char c = peek();
        if (c == '(') {
            advance();
            value.kind = ImapValue::Kind::List;
            return values(value.items, ')', depth + 1);
        }
        if (c == '"')
            return quoted(value);
        if (c == '{')
            return literal(value);
        return atom(value);
    }

private:
    bool quoted(ImapValue& value)
    {
        value.kind = ImapValue::Kind::String;
        advance();
        for (;;) {
            if (lineEnded())
                return fail("a quoted string does not end");
            char c = line()[m_pos++];
            if (c == '"')
                return true;
            // The character after a backslash is taken as it is, so "a\"b" yields a"b and the
            // escaped quote does not end the string.
            if (c == '\\') {
                if (lineEnded())
                    return fail("a quoted string does not end");
                c = line()[m_pos++];
            }
            value.text += c;
        }
    }

    bool literal(ImapValue& value)
    {
        qsizetype start = 0;
        // The marker must start right here, end its line and have a line after it. The value gets
        // the next literal index, its text stays empty, and reading goes on at the start of the
        // following line, as in the closing bracket after BODY[] {5}.
        if (literalMarker(line(), &start) < 0 || start != m_pos || m_line + 1 >= m_lines->size())
            return fail("a literal is out of place");
        value.kind = ImapValue::Kind::String;
        value.literal = m_literal++;
        ++m_line;
        m_pos = 0;
        return true;
    }

    bool atom(ImapValue& value)
    {
        const qsizetype start = m_pos;
        while (!lineEnded()) {
            const char c = line()[m_pos];
            if (c == '[' && m_pos > start) {
                // A section such as BODY[HEADER.FIELDS (SUBJECT)] belongs to its atom.
                int open = 0;
                do {
                    if (lineEnded())
                        return fail("a section does not end");
                    const char s = line()[m_pos++];
                    open += s == '[' ? 1 : s == ']' ? -1 : 0;
                } while (open > 0);
                // A partial range belongs to the atom too: BODY[]<0> becomes one text, and the
                // loop then goes on with whatever follows.
                if (peek() == '<') {
                    while (!lineEnded() && line()[m_pos] != '>')
                        ++m_pos;
                    if (lineEnded())
                        return fail("a partial range does not end");
                    ++m_pos;
                }
                continue;
            }
            if (c == '[' || !isAtomChar(c))
                break;
            ++m_pos;
        }
        // Nothing was consumed, for example at a stray ) or ]. Returning success here would make
        // values loop forever on the same character.
        if (m_pos == start)
            return fail("unexpected character");
        value.kind = ImapValue::Kind::Atom;
        value.text = line().mid(start, m_pos - start);
        return true;
    }

    const QList<QByteArray>* m_lines;
    qsizetype m_line = 0;
    qsizetype m_pos = 0;
    int m_literal = 0;
};

// resp-text: an optional [CODE values] and the human text.
void statusText(Tokens& tokens, ImapResponse& out)
{
    tokens.skipSpaces();
    if (tokens.peek() == '[') {
        tokens.advance();
        QByteArray name;
        while (!tokens.lineEnded() && tokens.peek() != ' ' && tokens.peek() != ']') {
            name += tokens.peek();
            tokens.advance();
        }
        out.code = name.toUpper();
        // Tried on a copy, so that a failure leaves tokens just behind the code's name, from where
        // the skip starts. For "[UIDVALIDITY 7] Ok" the code is UIDVALIDITY, its one value is 7
        // and the text is "Ok".
        Tokens attempt = tokens;
        if (attempt.values(out.codeValues, ']', 1)) {
            tokens = attempt;
        } else {
            // An odd code is no reason to fail: skip to its end.
            out.codeValues.clear();
            while (!tokens.lineEnded() && tokens.peek() != ']')
                tokens.advance();
            if (!tokens.lineEnded())
                tokens.advance();
        }
        tokens.skipSpaces();
    }
    out.text = tokens.rest();
}

} // namespace

bool ImapValue::isAtom(const char* upper) const
{
    // A quoted string never matches, so a folder that is called "NIL" is not mistaken for the
    // atom.
    return kind == Kind::Atom && text.compare(upper, Qt::CaseInsensitive) == 0;
}

qint64 ImapValue::number() const
{
    // Only plain digits in an atom count; a quoted "12", a sign or more than 18 digits gives -1,
    // which no valid number can be.
    if (kind != Kind::Atom || text.isEmpty() || text.size() > 18
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return text.toLongLong();
}

// Defined here, where MimeBuffer is a complete type, because destroying the literals' unique_ptrs
// needs it.
ImapResponse::ImapResponse() = default;
ImapResponse::~ImapResponse() = default;
ImapResponse::ImapResponse(ImapResponse&&) noexcept = default;
ImapResponse& ImapResponse::operator=(ImapResponse&&) noexcept = default;

QByteArray ImapResponse::string(const ImapValue& value) const
{
    // A list, NIL and a literal dropped for its size all come back empty; a caller that must tell
    // them apart has to look at the value itself.
    if (value.kind == ImapValue::Kind::List || value.isNil())
        return QByteArray();
    if (value.literal < 0)
        return value.text;
    if (size_t(value.literal) >= literals.size() || !literals[size_t(value.literal)])
        return QByteArray();
    return literals[size_t(value.literal)]->toByteArray();
}

const ImapValue* ImapResponse::fetchItem(const char* upper) const
{
    if (values.isEmpty() || values[0].kind != ImapValue::Kind::List)
        return nullptr;
    const QList<ImapValue>& items = values[0].items;
    // Items alternate between name and value, as in (UID 42 RFC822.SIZE 900). Stepping by two
    // keeps a value from being taken for a name, and a last name without a value is ignored. The
    // pointer returned lives only as long as the response's values.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].isAtom(upper))
            return &items[i + 1];
    }
    return nullptr;
}

bool ImapResponseReader::parse(const QList<QByteArray>& lines, ImapResponse& out, QByteArray* error)
{
    // Building this before the empty check is fine because no line is touched until word is
    // called. out is not reset here: it must be a fresh response that holds at most its literals.
    Tokens tokens(lines);
    auto fail = [&](const QByteArray& why) {
        if (error)
            *error = why;
        return false;
    };
    if (lines.isEmpty())
        return fail("an empty response");
    if (lines[0].startsWith('+')) {
        out.kind = ImapResponse::Kind::Continuation;
        out.text = lines[0].mid(lines[0].startsWith("+ ") ? 2 : 1);
        return true;
    }
    const QByteArray tag = tokens.word();
    if (tag.isEmpty() || !std::all_of(tag.begin(), tag.end(), [](char c) { return isAtomChar(c) && c != '['; }))
        return fail("not an IMAP response");
    out.kind = tag == "*" ? ImapResponse::Kind::Untagged : ImapResponse::Kind::Tagged;
    if (out.kind == ImapResponse::Kind::Tagged)
        out.tag = tag;
    tokens.skipSpaces();
    QByteArray word = tokens.word();
    bool isNumber = false;
    const qint64 number = word.toLongLong(&isNumber);
    // "* 12 EXISTS" gives number 12 and name EXISTS. A tagged response takes no number, so digits
    // there end in the failure below.
    if (out.kind == ImapResponse::Kind::Untagged && isNumber && number >= 0) {
        out.number = number;
        tokens.skipSpaces();
        word = tokens.word();
    }
    const QByteArray upper = word.toUpper();
    if (upper.isEmpty())
        return fail("not an IMAP response");
    // After a number a status word is treated as a plain name. The text of a status response is
    // free, so it goes to statusText and not through the value parser.
    if (out.number < 0 && isStatusWord(upper)) {
        out.status = upper;
        statusText(tokens, out);
        return true;
    }
    if (out.kind == ImapResponse::Kind::Tagged)
        return fail("not an IMAP response");
    out.name = upper;
    if (!tokens.values(out.values, '\0', 0))
        return fail(tokens.error);
    return true;
}

ImapResponseReader::ImapResponseReader() : ImapResponseReader(Limits()) {}

ImapResponseReader::ImapResponseReader(const Limits& limits) : m_limits(limits) {}

ImapResponseReader::~ImapResponseReader() = default;

void ImapResponseReader::compact()
{
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

void ImapResponseReader::append(const char* data, qsizetype size)
{
    // Consumed bytes are cut off only once they make up half the buffer, so the rest is not moved
    // for every small response.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2)
        compact();
    m_buffer.append(data, size);
}

ImapResponseReader::Step ImapResponseReader::broken(const QByteArray& why)
{
    // The position in the stream can no longer be relied on after an error, so next gives Broken
    // from now on, whatever is appended.
    m_broken = true;
    m_error = why;
    return Step::Broken;
}

ImapResponseReader::Step ImapResponseReader::next(ImapResponse& out)
{
    for (;;) {
        // The caller repeats next until it returns NeedMore, then appends and calls again. out is
        // written only together with Item.
        if (m_broken)
            return Step::Broken;
        if (m_literalLeft > 0) {
            const qint64 take = std::min<qint64>(m_literalLeft, m_buffer.size() - m_pos);
            // The buffer is null when the literal is over maxLiteralBytes. Its bytes are still
            // consumed and counted, so the stream stays in step without keeping them.
            if (m_literal)
                m_literal->append(m_buffer.constData() + m_pos, take);
            m_pos += take;
            m_seen += take;
            m_literalLeft -= take;
            if (m_literalLeft > 0) {
                compact();
                return Step::NeedMore;
            }
            // A dropped literal is stored as null, not left out; otherwise the indexes of later
            // literals would shift. Its size goes into droppedSizes at the same position.
            m_response.literals.push_back(std::move(m_literal));
            m_response.droppedSizes.push_back(m_response.literals.back() ? 0 : m_literalSize);
            continue;
        }
        const char* start = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        const void* end = std::memchr(start, '\n', size_t(available));
        if (!end) {
            // Checked before the line end has come, so a line that never ends cannot fill the
            // memory.
            if (available > m_limits.maxLineBytes)
                return broken("a line longer than " + QByteArray::number(m_limits.maxLineBytes) + " bytes");
            compact();
            return Step::NeedMore;
        }
        qsizetype length = static_cast<const char*>(end) - start;
        if (length > m_limits.maxLineBytes)
            return broken("a line longer than " + QByteArray::number(m_limits.maxLineBytes) + " bytes");
        m_pos += length + 1;
        m_seen += length + 1;
        if (length > 0 && start[length - 1] == '\r')
            --length;
        const QByteArray line(start, length);
        // A status response's text may end in "{5}" without a literal following.
        const bool first = m_lines.isEmpty();
        m_lines.append(line);
        qint64 size = -1;
        // "* OK see {5}" is complete as it stands, and waiting for 5 more bytes would swallow the
        // next response. Lines after the first always continue a response with literals, so their
        // markers count.
        if (!first || !(line.startsWith('+') || isStatusWord(line.split(' ').value(1).toUpper())))
            size = literalMarker(line);
        if (size >= 0) {
            // Refused on the announcement, before anything is allocated. With a limit of 1000 and
            // 200 bytes seen, a literal of 900 breaks the stream.
            if (m_seen + size > m_limits.maxResponseBytes)
                return broken("a response announced " + QByteArray::number(size) + " bytes, more than "
                              + QByteArray::number(m_limits.maxResponseBytes) + " in all");
            m_literalSize = size;
            m_literalLeft = size;
            if (size <= m_limits.maxLiteralBytes) {
                m_literal = std::make_unique<MimeBuffer>();
                // At most 4 MiB are set aside in advance; beyond that the buffer grows with the
                // bytes that really arrive, not with the size the server claims.
                m_literal->reserve(std::min<qint64>(size, 4 << 20));
            }
            // With nothing left to read, the branch at the top of the loop would never store an
            // empty literal, so it takes its place in the list here.
            if (size == 0) {
                m_response.literals.push_back(std::move(m_literal));
                m_response.droppedSizes.push_back(0);
            }
            continue;
        }
        if (m_seen > m_limits.maxResponseBytes)
            return broken("a response longer than " + QByteArray::number(m_limits.maxResponseBytes) + " bytes");
        QByteArray why;
        const bool parsed = parse(m_lines, m_response, &why);
        // Copied before the lines are cleared, because the error message quotes its first 200
        // bytes.
        const QByteArray firstLine = m_lines.value(0);
        m_lines.clear();
        m_seen = 0;
        if (!parsed) {
            m_response = ImapResponse();
            return broken(why + ": " + firstLine.left(200));
        }
        out = std::move(m_response);
        // A moved-from response has no defined content, and the next parse needs a fresh one.
        m_response = ImapResponse();
        return Step::Item;
    }
}
