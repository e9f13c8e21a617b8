// The message lists' records: what a sorted message keeps, and stores read and written again.
#include "records/MessageRecord.h"
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString S = QString(FieldSeparator);
const QString M = QString(LineBreakMark);

TMailUnit sample()
{
    TMailUnit unit;
    unit.Source = "pop.example.org";
    unit.MessageId = "<1@example.org>";
    unit.FromAddress = "ann@example.org";
    unit.FromName = "Ann";
    unit.Subject = "Hello";
    unit.Date = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    unit.Body = "line one\r\nline two";
    unit.Reserved1 = "idA";
    unit.Category = CategorySpam;
    return unit;
}

// The sample's line with one field's text replaced.
QString withField(int index, const QString& text)
{
    QStringList fields = MailUnitToStr(sample()).split(FieldSeparator);
    fields[index] = text;
    return fields.join(FieldSeparator);
}

// A message kept in a list is the message its line reads back as, so what a view shows of it
// and what holding it stores are the same as for the line.
TEST(MessageRecord, KeepsAMessageAsItsLineReadsBack)
{
    struct Case
    {
        const char* name;
        void (*change)(TMailUnit&);
    };
    const Case cases[] = {
        {"plain", [](TMailUnit&) {}},
        {"separator and mark in one-line fields", [](TMailUnit& u) { u.MessageId = "a" + S + "b" + M + "c"; }},
        {"line breaks in a one-line field", [](TMailUnit& u) { u.FromAddress = "a\r\nb\rc\nd"; }},
        {"every kind of line break in multi-line fields",
         [](TMailUnit& u) {
             u.Body = "a\r\nb\rc\nd\n\re" + S + "f" + QString(QChar(0)) + "g";
             u.Subject = "x\ny";
         }},
        {"CR LF alone, and a lone break after them", [](TMailUnit& u) { u.Body = "a\r\nb\r\n\r\nc\nd\r\n"; }},
        {"a CR at the very end", [](TMailUnit& u) { u.Body = "a\r\nb\r"; }},
        {"CR LF alone", [](TMailUnit& u) { u.Body = "a\r\n\r\nb\r\n"; }},
        {"milliseconds and a time zone",
         [](TMailUnit& u) { u.Date = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 999), Qt::OffsetFromUTC, 3600); }},
        {"midnight", [](TMailUnit& u) { u.Date = QDateTime(QDate(2026, 5, 6), QTime(0, 0)); }},
        {"the zero date", [](TMailUnit& u) { u.Date = ZeroDate(); }},
        {"non-ASCII", [](TMailUnit& u) { u.FromName = QString::fromUtf8("J\u00f6rg \u4e2d"); }},
    };
    for (const Case& c : cases) {
        TMailUnit unit = sample();
        c.change(unit);
        const MessageRecord kept = RecordOf(unit);
        const MessageRecordList read = ReadMessageRecords({MailUnitToStr(unit)});
        ASSERT_EQ(read.size(), 1) << c.name;
        EXPECT_EQ(kept, read[0]) << c.name;
        EXPECT_EQ(MessageRecordLine(kept), MailUnitToStr(unit)) << c.name;
    }
}

// Every line a store may hold is written back byte for byte, read or not.
TEST(MessageRecord, StoreReadAndSavedAgainIsUnchanged)
{
    const QString good = MailUnitToStr(sample());
    const QStringList lines = {
        good,
        withField(7, "2026-03-04 00:00:00"),   // midnight written with its time
        withField(7, " 2026-03-04 05:06:07 "), // blanks around the date
        withField(7, "31.31.2026 99:99"),
        good.section(FieldSeparator, 0, 12) + S, // thirteen fields
        good + "extra" + S,                      // fifteen
        "broken line without separator",
        "",
        withField(1, "id" + M + "with a mark"), // a line break in a one-line field
        QString::fromUtf8("caf\u00e9") + S,
        good,
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("msgstore.vdb");
    SaveStore(path, lines);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    MessageRecordList records;
    ASSERT_TRUE(LoadMessageStore(path, records));
    ASSERT_EQ(records.size(), lines.size());
    EXPECT_TRUE(records[0].keptLine.isEmpty()) << "a line as written is not kept twice";
    EXPECT_FALSE(records[1].keptLine.isEmpty());
    EXPECT_FALSE(records[3].dateError.isEmpty());
    EXPECT_TRUE(records[3].reads);
    EXPECT_THROW(records[3].requireDate(), QuilletError);
    EXPECT_FALSE(records[4].reads);
    EXPECT_FALSE(records[6].reads);
    EXPECT_FALSE(records[7].reads);
    EXPECT_EQ(records[7].unit, records[6].unit) << "a line that does not read repeats the message before it";

    SaveMessageStore(path, records);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // Taking rows out leaves every other line as it was.
    records.removeAt(9);
    records.removeAt(0);
    SaveMessageStore(path, records);
    QStringList after;
    LoadStore(path, after);
    QStringList expected = lines;
    expected.removeAt(9);
    expected.removeAt(0);
    EXPECT_EQ(after, expected);
}

} // namespace
