/*
 * Checks how messages are sorted into three categories and how they turn into list rows and sender
 * text. Sorting first asks for the current tag, then for an earlier tag or a secure address, and
 * what matches neither is spam. Rows can be made from a message or from stored record lines, and
 * both ways have to agree, including for lines that are damaged. The tag search is compared with a
 * plain search over many generated texts.
 */
#include "incoming/MailSorter.h"
#include "incoming/MessageRows.h"
#include "incoming/TagFinder.h"
#include "records/QuilletError.h"
#include "records/RPOP3Host.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// One sorter setup, one message and the category it should get. Texts left empty are part of the
// case, since empty tags and addresses have rules of their own.
struct SortCase
{
    // Becomes part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    QString tag;
    QStringList history;
    QStringList secure;
    QString subject, body, fromAddress;
    QString expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SortCase& c, std::ostream* out)
{
    *out << c.name;
}

// Being a QString, it lets the table write a plain literal + Sep and get joined text.
const QString Sep(FieldSeparator);

class SortingRule : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(SortingRule, GivesTheCategory)
{
    const SortCase& c = GetParam();
    TMailUnit unit;
    unit.Subject = c.subject;
    unit.Body = c.body;
    unit.FromAddress = c.fromAddress;
    EXPECT_EQ(MailSorter(c.tag, c.history, c.secure).category(unit), c.expected);
}

// The current tag is found inside words, in subject or body, with case: "tul" matches "tulips",
// but "Tulip" does not match "tulip". Earlier tags count in the body alone, so "old" in the
// subject gives spam. Empty tags match nothing. Secure addresses must match whole and with case. A
// line without a separator, such as "Friend", is all name, so its address is empty and it matches
// a message with an empty address, not one from "Friend".
INSTANTIATE_TEST_SUITE_P(
    Cases, SortingRule,
    ::testing::Values(
        SortCase{"TagCaseMatters", "Tulip", {}, {}, "a tulip", "tulip here", "", CategorySpam},
        SortCase{"TagInsideAWordOfTheSubject", "tul", {}, {}, "tulips", "", "", CategoryClean},
        SortCase{"TagInTheBody", "tulip", {}, {}, "", "the tulip word", "", CategoryClean},
        SortCase{"EmptyTagMatchesNothing", "", {}, {}, "", "", "", CategorySpam},
        SortCase{"EmptyHistoryLineMatchesNothing", "", {""}, {}, "", "body", "", CategorySpam},
        SortCase{"EarlierTagInTheBody", "new", {"first", "old"}, {}, "", "an old tag", "", CategoryListed},
        SortCase{"EarlierTagOnlyInTheSubject", "new", {"old"}, {}, "old", "body", "", CategorySpam},
        SortCase{"SecureAddressExact", "", {}, {"a@x.org" + Sep + "A"}, "", "", "a@x.org", CategoryListed},
        SortCase{"SecureAddressOtherCase", "", {}, {"a@x.org" + Sep + "A"}, "", "", "A@x.org", CategorySpam},
        SortCase{"SecureAddressIsWhole", "", {}, {"a@x.org" + Sep}, "", "", "ba@x.org", CategorySpam},
        SortCase{"NameOnlyLineMatchesEmptyAddress", "", {}, {"Friend"}, "", "", "", CategoryListed},
        SortCase{"NameOnlyLineMatchesNoAddress", "", {}, {"Friend"}, "", "", "Friend", CategorySpam},
        SortCase{"TaggedBeatsListed", "tag", {"old"}, {"a@x.org" + Sep}, "tag", "old", "a@x.org", CategoryClean}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortMessages, AppendsEachLineWithItsCategoryInReadOrder)
{
    // The messages go to tagged, spam, permitted and tagged. The second tagged one is checked by
    // its subject because that shows the order kept, and the category has to be written into the
    // stored copy as well.
    TMailUnitList messages(4);
    messages[0].Subject = "x tag";
    messages[1].Body = "plain";
    messages[2].FromAddress = "f@x";
    messages[3].Subject = "tag again";
    MessageRecordList tagged, permitted, spam;
    SortMessages(messages, MailSorter("tag", {}, {"f@x" + Sep}), tagged, permitted, spam);

    ASSERT_EQ(tagged.size(), 2);
    ASSERT_EQ(permitted.size(), 1);
    ASSERT_EQ(spam.size(), 1);
    EXPECT_EQ(tagged[1].unit.Subject, "tag again");
    EXPECT_EQ(tagged[1].unit.Category, CategoryClean);
    EXPECT_EQ(spam[0].unit.Category, CategorySpam);
}

TEST(RowRule, PaperClipForNonBlankAttachmentsAndTimeOfDayOnly)
{
    TMailUnit unit;
    unit.FromName = "Ann";
    unit.Subject = "Hello";
    unit.Date = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    // Attachments is judged after trimming, so spaces alone give no clip. The last round leaves "
    // 2 " in the unit, which the row below is built from.
    for (const auto& [attachments, clip] : {std::pair{"", false}, {"   ", false}, {" 2 ", true}}) {
        unit.Attachments = attachments;
        EXPECT_EQ(MakeRow(unit).attachment, clip) << '"' << attachments << '"';
    }
    const MessageRow row = MakeRow(unit);
    EXPECT_EQ(row.from, "Ann");
    EXPECT_EQ(row.subject, "Hello");
    // Looks for the minute and second and for the absence of the year, which leaves the exact
    // layout of the time open.
    EXPECT_TRUE(row.time.contains("08")) << row.time.toStdString();
    EXPECT_TRUE(row.time.contains("09")) << row.time.toStdString();
    EXPECT_FALSE(row.time.contains("2026")) << row.time.toStdString();
}

TEST(RowRule, RowsOfLinesAreTheRowsOfTheMessagesTheyRead)
{
    QStringList lines;
    // Midnight is written as a date alone.
    for (const QDateTime& date :
         {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58))}) {
        TMailUnit unit;
        unit.FromName = "Line\r\nbreak";
        unit.Subject = "S";
        unit.Attachments = "2";
        unit.Date = date;
        lines.append(MailUnitToStr(unit));
    }
    QList<MessageRow> rows;
    MakeRows(ReadMessageRecords(lines), rows);
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The expected row comes from the line read back, not from unit, so whatever writing does
        // to the line break in the name affects both sides alike.
        TMailUnit read;
        StrToMailUnit(read, lines[i]);
        const MessageRow expected = MakeRow(read);
        EXPECT_EQ(rows[i].from, expected.from);
        EXPECT_EQ(rows[i].subject, expected.subject);
        EXPECT_EQ(rows[i].time, expected.time);
        EXPECT_TRUE(rows[i].attachment);
    }
}

TEST(TagFinder, AgreesWithASearchForEachTag)
{
    // Small alphabets make many overlaps, partial matches and shared first pairs.
    std::srand(7);
    // Has letters in both cases, a space and characters outside ASCII, written as escapes so that
    // the encoding of the source does not matter.
    const QString alphabet = QStringLiteral("abcAB \u00e9\u4e2d");
    auto random = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(std::rand() % alphabet.size());
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        QStringList tags;
        for (int t = std::rand() % 5; t > 0; --t)
            tags.append(random(std::rand() % 5));
        const QString text = random(std::rand() % 30);
        bool expected = false;
        // The test for an empty tag is needed because contains finds an empty string in every
        // text, while TagFinder must ignore such tags.
        for (const QString& tag : tags)
            expected = expected || (!tag.isEmpty() && text.contains(tag));
        ASSERT_EQ(TagFinder(tags).foundIn(text), expected)
            << text.toStdString() << " / " << tags.join('|').toStdString();
    }
}

TEST(RowRule, LineThatDoesNotReadRepeatsThePreviousRow)
{
    TMailUnit unit;
    unit.FromName = "First";
    QList<MessageRow> rows;
    // Unreadable lines are not dropped: three lines give three rows, so a row number still points
    // at its line.
    MakeRows(ReadMessageRecords({MailUnitToStr(unit), "broken line without separator", ""}), rows);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].from, "First");
    EXPECT_EQ(rows[2].from, "First");
}

TEST(RowRule, DateThatDoesNotReadStopsAfterTheRowsBeforeIt)
{
    TMailUnit unit;
    unit.FromName = "Good";
    QString bad = MailUnitToStr(unit);
    QStringList fields = SplitRecordLine(bad).fields;
    // Field 7 is the date. The line keeps its structure, so it fails on the date rather than as a
    // broken line, which would merely repeat a row.
    fields[7] = "not a date";
    RecordLineWriter writer;
    for (const QString& f : fields)
        writer.field(f);
    QList<MessageRow> rows;
    EXPECT_THROW(MakeRows(ReadMessageRecords({MailUnitToStr(unit), writer.line(), MailUnitToStr(unit)}), rows),
                 QuilletError);
    // The first row was appended before the exception and stays in rows; the third line is not
    // reached, though it is good.
    EXPECT_EQ(rows.size(), 1);
}

TEST(FromBox, JoinsNameAndAddressUnlessTheAddressIsBlank)
{
    TMailUnit unit;
    struct
    {
        QString name, address, expected;
    } cases[] = {
        {"Ann", "a@x", "Ann  :: a@x"},
        {"Ann", "  ", "Ann"},
        {"Ann", "", "Ann"},
        {"", "a@x", "  :: a@x"},
    };
    for (const auto& c : cases) {
        unit.FromName = c.name;
        unit.FromAddress = c.address;
        EXPECT_EQ(FromBoxText(unit), c.expected);
    }
}

} // namespace
