// IMAP responses out of raw bytes: the grammar's literals, quoted strings, lists and codes, the
// bounds, and the same result whatever way the bytes are cut.
#include "mailaccess/ImapConnection.h"
#include "mailaccess/ImapResponseReader.h"
#include "mailaccess/MimeReader.h"

#include <gtest/gtest.h>

namespace {

// Every response in bytes, fed in pieces of the given size.
std::vector<ImapResponse> readAll(const QByteArray& bytes, qsizetype piece, ImapResponseReader::Step* last = nullptr,
                                  ImapResponseReader::Limits limits = {})
{
    ImapResponseReader reader(limits);
    std::vector<ImapResponse> out;
    ImapResponseReader::Step step = ImapResponseReader::Step::NeedMore;
    // Feeding stops at the first Broken; the responses read before it are still returned.
    for (qsizetype at = 0; at < bytes.size() && step != ImapResponseReader::Step::Broken; at += piece) {
        reader.append(bytes.mid(at, piece));
        // One piece may complete several responses or none, so the reader is emptied before the
        // next piece is added.
        for (;;) {
            ImapResponse response;
            step = reader.next(response);
            if (step != ImapResponseReader::Step::Item)
                break;
            out.push_back(std::move(response));
        }
    }
    // The last step tells the two endings apart: NeedMore when the reader merely waits for bytes,
    // Broken when it gave up.
    if (last)
        *last = step;
    return out;
}

// Holds what looks like a literal marker and a line that closes a list. A reader that searched for
// the end would stop inside it; only counting the 35 announced bytes gets past.
const QByteArray Body = "Subject: hi\r\n\r\n{5}\r\nnot a marker)\r\n";

TEST(ImapReader, ReadsTheShapesOfACheckWhateverTheCuts)
{
    const QByteArray bytes = "* OK [CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN] ready {3}\r\n"
                             "* OK [PERMANENTFLAGS (\\Deleted \\Seen \\*)] Limited\r\n"
                             "* 3 EXISTS\r\n"
                             "* 1 FETCH (UID 7 BODY[] {"
                             + QByteArray::number(Body.size()) + "}\r\n" + Body
                             + " FLAGS (\\Seen))\r\n"
                               "* 2 FETCH (BODY[HEADER.FIELDS (SUBJECT)]<0> \"q\\\"uo\\\\te\" UID 9 X NIL)\r\n"
                               "* LIST (\\HasNoChildren \\Junk) \".\" \"&AMQ-rger\"\r\n"
                               "+ go on\r\n"
                               "Q12 OK [COPYUID 38505 304,319:320 3956:3958] done\r\n";
    // Pieces of 1 put a cut between any two bytes, also between CR and LF and within a literal's
    // marker; 7 cuts at shifting places; the last size feeds everything at once.
    for (qsizetype piece : {qsizetype(1), qsizetype(7), bytes.size()}) {
        SCOPED_TRACE(piece);
        ImapResponseReader::Step last;
        const std::vector<ImapResponse> r = readAll(bytes, piece, &last);
        ASSERT_EQ(r.size(), 8u);
        EXPECT_EQ(r[0].status, "OK");
        EXPECT_EQ(r[0].code, "CAPABILITY");
        EXPECT_EQ(r[0].codeValues.size(), 3);
        EXPECT_EQ(r[0].text, "ready {3}"); // a status text is never a literal
        // The flags in brackets are a single value, a list, and its three items are \Deleted,
        // \Seen and \*.
        EXPECT_EQ(r[1].codeValues.value(0).items.size(), 3);
        EXPECT_EQ(r[2].number, 3);
        EXPECT_EQ(r[2].name, "EXISTS");
        EXPECT_EQ(r[3].name, "FETCH");
        EXPECT_EQ(r[3].fetchItem("UID")->number(), 7);
        EXPECT_EQ(r[3].string(*r[3].fetchItem("BODY[]")), Body);
        EXPECT_EQ(r[3].fetchItem("FLAGS")->items.size(), 1);
        // The item's name keeps its inner list, the space and the <0>, so it must be asked for in
        // full. The backslashes that escaped the quote and the backslash are gone from the value.
        EXPECT_EQ(r[4].string(*r[4].fetchItem("BODY[HEADER.FIELDS (SUBJECT)]<0>")), "q\"uo\\te");
        EXPECT_EQ(r[4].fetchItem("UID")->number(), 9);
        EXPECT_TRUE(r[4].fetchItem("X")->isNil());
        // In modified UTF-7, &AMQ- is the letter Ä.
        EXPECT_EQ(ImapMailboxText(r[5].string(r[5].values[2])), QStringLiteral("Ärger"));
        // The server wrote \Junk, so the match does not depend on the case it chose.
        EXPECT_TRUE(r[5].values[0].items[1].isAtom("\\JUNK"));
        EXPECT_EQ(r[6].kind, ImapResponse::Kind::Continuation);
        EXPECT_EQ(r[6].text, "go on");
        EXPECT_EQ(r[7].kind, ImapResponse::Kind::Tagged);
        EXPECT_EQ(r[7].tag, "Q12");
        EXPECT_EQ(r[7].code, "COPYUID");
        EXPECT_EQ(r[7].text, "done");
        // The bytes end just where a response ends, so the reader waits for more and reports no
        // error.
        EXPECT_EQ(last, ImapResponseReader::Step::NeedMore);
    }
}

// A literal over the limit is read to its end and dropped; the next response comes whole.
TEST(ImapReader, DropsALiteralOverTheLimitAndGoesOn)
{
    ImapResponseReader::Limits limits;
    // 20 bytes are announced against a limit of 10, and pieces of 3 spread them over several
    // appends.
    limits.maxLiteralBytes = 10;
    const QByteArray bytes = "* 1 FETCH (UID 1 BODY[] {20}\r\n01234567890123456789)\r\n* 2 EXISTS\r\n";
    const std::vector<ImapResponse> r = readAll(bytes, 3, nullptr, limits);
    ASSERT_EQ(r.size(), 2u);
    // The dropped literal keeps its place, empty, and its announced size stays readable in
    // droppedSizes.
    EXPECT_EQ(r[0].literals.size(), 1u);
    EXPECT_FALSE(r[0].literals[0]);
    EXPECT_EQ(r[0].droppedSizes[0], 20);
    EXPECT_EQ(r[1].number, 2);
}

TEST(ImapReader, RefusesWhatIsNoResponse)
{
    // The small bounds make two cases fail early: 200 bytes without a line end pass the 100 of a
    // line, and an announced 5000 passes the 1000 of a response before any of its bytes have come.
    ImapResponseReader::Limits small;
    small.maxLineBytes = 100;
    small.maxResponseBytes = 1000;
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unclosed list", "* 1 FETCH (UID 1\r\n"},
        {"unclosed quote", "* LIST () \".\" \"INBOX\r\n"},
        {"tagged data", "A1 FETCH (UID 1)\r\n"},
        {"no tag", " \r\n"},
        {"line without end", QByteArray(200, 'x')},
        {"literal beyond the response bound", "* 1 FETCH (BODY[] {5000}\r\n"},
        {"lists nested without end", "* X " + QByteArray(80, '(') + QByteArray(80, ')') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImapResponseReader::Step last;
        // Only the last step counts here, so the responses are not looked at.
        readAll(c.bytes, c.bytes.size(), &last, small);
        EXPECT_EQ(last, ImapResponseReader::Step::Broken);
    }
}

TEST(ImapWords, MailboxNamesQuotingAndUidSets)
{
    for (const QString& name : {QStringLiteral("INBOX"), QStringLiteral("Ärger & Spaß"), QStringLiteral("日本語/Junk")})
        EXPECT_EQ(ImapMailboxText(ImapMailboxName(name)), name);
    // The ampersand opens an encoded run, so a plain one has to be written as &-.
    EXPECT_EQ(ImapMailboxName(QStringLiteral("A&B")), "A&-B");
    EXPECT_EQ(ImapMailboxName(QStringLiteral("Entwürfe")), "Entw&APw-rfe"); // RFC 3501's own example shape
    QByteArray quoted;
    EXPECT_TRUE(ImapQuoted("pa\"ss\\", quoted));
    EXPECT_EQ(quoted, "\"pa\\\"ss\\\\\"");
    // CR and LF cannot stand in a quoted string, where they would end the command early; bytes
    // beyond ASCII are refused as well.
    EXPECT_FALSE(ImapQuoted("a\r\nb", quoted));
    EXPECT_FALSE(ImapQuoted("gr\xc3\xbc\xc3\x9f", quoted));
    // Sorted, with the second 4 left out and neighbours joined: 3, 4, 5 become 3:5, while 7 and 9
    // stand alone.
    EXPECT_EQ(ImapUidSet({9, 3, 4, 5, 7, 4}), "3:5,7,9");
}

} // namespace
