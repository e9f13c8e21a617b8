#pragma once
#include "MailLimits.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <vector>

class MimeBuffer;

// One value of an IMAP response: an atom (NIL included, as the atom "NIL"), a string (quoted or
// a literal) or a parenthesised list. An atom may carry a section: "BODY[]", "BODY[HEADER]<0>".
struct ImapValue
{
    enum class Kind { Atom, String, List };
    Kind kind = Kind::Atom;
    QByteArray text;        // the atom or the quoted string; empty for a literal
    int literal = -1;       // a literal string: its index in ImapResponse::literals
    QList<ImapValue> items; // a list

    bool isAtom(const char* upper) const; // an atom equal to upper, in any letter case
    bool isNil() const { return isAtom("NIL"); }
    // A number atom, or -1.
    qint64 number() const;
};

// One whole response: untagged ("* ..."), a continuation request ("+ ...") or a command's
// completion ("A1 OK ..."). Status responses (OK, NO, BAD, BYE, PREAUTH) carry their response
// code and text; data responses a name, the number before it (EXISTS, FETCH, EXPUNGE) and values.
struct ImapResponse
{
    enum class Kind { Untagged, Continuation, Tagged };
    Kind kind = Kind::Untagged;
    QByteArray tag;              // the tag of a completion
    QByteArray status;           // OK, NO, BAD, BYE or PREAUTH (upper case); empty for data
    QByteArray code;             // the response code's name ("UIDVALIDITY", "ALERT"), upper case
    QList<ImapValue> codeValues; // what follows the code's name inside the brackets
    QByteArray text;             // the human text of a status or continuation
    qint64 number = -1;          // "* 12 FETCH": 12
    QByteArray name;             // "FETCH", "CAPABILITY", "LIST" ... (upper case)
    QList<ImapValue> values;     // a data response's values after its name
    // The literals in the order they came; a null one was over the limit and was dropped.
    std::vector<std::unique_ptr<MimeBuffer>> literals;
    std::vector<qint64> droppedSizes; // per literal: the bytes dropped (0 when kept)

    ImapResponse();
    ~ImapResponse();
    ImapResponse(ImapResponse&&) noexcept;
    ImapResponse& operator=(ImapResponse&&) noexcept;

    bool isStatus(const char* upper) const { return status == upper; }
    // A string value's bytes (a literal's copied); empty for anything else.
    QByteArray string(const ImapValue& value) const;
    // In a FETCH's list, the value after the item named upper ("UID", "BODY[]"), or null.
    const ImapValue* fetchItem(const char* upper) const;
};

// Reads IMAP responses out of the bytes received so far. It never waits: each call gives a whole
// response (Item), or says more bytes are needed (NeedMore) or that the bytes are no IMAP
// response (Broken, with why). Literals go straight into buffers of their own; one over the
// literal limit is read and dropped. No socket here, so it is tested and fuzzed on its own.
class ImapResponseReader
{
public:
    enum class Step { Item, NeedMore, Broken };
    struct Limits
    {
        qsizetype maxLineBytes = MailLimits::MaxLineBytes;
        qsizetype maxLiteralBytes = MailLimits::MaxMessageBytes;            // kept; a larger one is dropped
        qint64 maxResponseBytes = qint64(MailLimits::MaxMessageBytes) * 16; // read, dropped included
    };

    ImapResponseReader();
    explicit ImapResponseReader(const Limits& limits);
    ~ImapResponseReader();

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

    Step next(ImapResponse& out);
    QByteArray error() const { return m_error; }
    // Bytes of a literal still to come in the response under way (0 outside one), and whether
    // that literal is being dropped: a session gives a long literal time in proportion, and
    // may stop one that is dropped anyway.
    qint64 literalRemaining() const { return m_literalLeft; }
    bool droppingLiteral() const { return m_literalLeft > 0 && !m_literal; }
    qint64 responseBytes() const { return m_seen; }

    // The response parsed from the lines and literals of one response (exposed for tests).
    static bool parse(const QList<QByteArray>& lines, ImapResponse& out, QByteArray* error);

private:
    Step broken(const QByteArray& why);
    void compact();

    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    // The response under way: its lines so far (each but the last ends in a literal marker) and
    // the literal being read.
    QList<QByteArray> m_lines;
    ImapResponse m_response;
    std::unique_ptr<MimeBuffer> m_literal;
    qint64 m_literalLeft = 0;
    qint64 m_literalSize = 0;
    qint64 m_seen = 0;
    QByteArray m_error;
    bool m_broken = false;
};
