// The POP3 reply reader on its own: lines, dot-terminated bodies and their limits, fed whole
// and one byte at a time.
#include "mailaccess/MimeReader.h"
#include "mailaccess/Pop3ReplyReader.h"

#include <gtest/gtest.h>

namespace {

using Step = Pop3ReplyReader::Step;
using Over = Pop3ReplyReader::Body::Over;

struct BodyCase
{
    const char* name;
    QByteArray input;
    QByteArray body; // what is kept
    Over over;
    QByteArray rest; // the bytes after the "." line, read as the next line
};

void PrintTo(const BodyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplyBodies : public ::testing::TestWithParam<BodyCase>
{
};

// Feeds the input in pieces of the given size and reads the body, then one more line.
void readInPieces(const BodyCase& c, qsizetype piece)
{
    SCOPED_TRACE(piece);
    Pop3ReplyReader reader(16);
    MimeBuffer out;
    Pop3ReplyReader::Body body;
    qsizetype fed = 0;
    Step step = Step::NeedMore;
    while ((step = reader.readBody(&out, 40, 1000, body)) == Step::NeedMore && fed < c.input.size()) {
        reader.append(c.input.constData() + fed, std::min(piece, c.input.size() - fed));
        fed += piece;
    }
    ASSERT_EQ(step, Step::Item);
    EXPECT_EQ(out.toByteArray(), c.body);
    EXPECT_EQ(body.over, c.over);
    reader.append(c.input.mid(std::min(fed, c.input.size())));
    QByteArray line;
    if (c.rest.isEmpty()) {
        EXPECT_EQ(reader.readLine(line), Step::NeedMore);
    } else {
        ASSERT_EQ(reader.readLine(line), Step::Item);
        EXPECT_EQ(line, c.rest);
    }
}

TEST_P(ReplyBodies, WholeAndByteByByte)
{
    for (const qsizetype piece : {qsizetype(1000), qsizetype(1), qsizetype(3)})
        readInPieces(GetParam(), piece);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyBodies,
    ::testing::Values(BodyCase{"plain", "a\r\nb\r\n.\r\n+OK next\r\n", "a\r\nb\r\n", Over::No, "+OK next"},
                      BodyCase{"bare_lf", "a\nb\n.\n", "a\nb\n", Over::No, ""},
                      BodyCase{"empty", ".\r\n", "", Over::No, ""},
                      BodyCase{"dot_stuffed", "..a\r\n...\r\n.\r\n", ".a\r\n..\r\n", Over::No, ""},
                      BodyCase{"dot_not_terminator", ".x\r\n. \r\n.\r\nrest\r\n", "x\r\n \r\n", Over::No, "rest"},
                      // Over 40 bytes: the rest is read and dropped up to the "." line.
                      BodyCase{"over_size", "0123456789\r\n0123456789\r\n0123456789\r\n0123456789\r\n.\r\n+OK\r\n",
                               "0123456789\r\n0123456789\r\n0123456789\r\n", Over::Size, "+OK"},
                      // A line over 16 bytes is dropped however it arrives, and so is the rest of the message.
                      BodyCase{"over_line", "ok\r\n01234567890123456789\r\nafter\r\n.\r\n+OK\r\n", "ok\r\n", Over::Line,
                               "+OK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pop3ReplyReader, LinesAndTheirLimit)
{
    Pop3ReplyReader reader(8);
    QByteArray line;
    EXPECT_EQ(reader.readLine(line), Step::NeedMore);
    reader.append(QByteArray("+OK 1\r\n-ERR\n+OK"));
    ASSERT_EQ(reader.readLine(line), Step::Item);
    EXPECT_EQ(line, "+OK 1");
    ASSERT_EQ(reader.readLine(line), Step::Item);
    EXPECT_EQ(line, "-ERR");
    EXPECT_EQ(reader.readLine(line), Step::NeedMore);
    reader.append(QByteArray("456"));
    EXPECT_EQ(reader.readLine(line), Step::NeedMore);
    reader.append(QByteArray("789"));
    EXPECT_EQ(reader.readLine(line), Step::TooLong) << "9 bytes and no line end yet";

    Pop3ReplyReader whole(8);
    whole.append(QByteArray("123456789\r\n"));
    EXPECT_EQ(whole.readLine(line), Step::TooLong) << "too long even when it came at once";
}

TEST(Pop3ReplyReader, ABodyThatNeverEndsStopsAtItsBound)
{
    Pop3ReplyReader reader(16);
    MimeBuffer out;
    Pop3ReplyReader::Body body;
    Step step = Step::NeedMore;
    for (int i = 0; i < 1000 && step == Step::NeedMore; ++i) {
        reader.append(QByteArray("line of text\r\n"));
        step = reader.readBody(&out, 40, 500, body);
    }
    EXPECT_EQ(step, Step::TooLong);
    EXPECT_LE(out.size(), 40);
    EXPECT_LE(reader.buffered(), 16 + 14);
}

} // namespace
