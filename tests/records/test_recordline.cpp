// The record line, the message and mail-source records, and the settings lines.
#include "platform/PasswordVault.h"
#include "records/QuilletError.h"
#include "records/RPOP3Host.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/TMailUnit.h"
#include "support/ScopedConfigHome.h"

#include <QLocale>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Kept as strings, not characters, so that a literal such as "x" + S builds a QString.
const QString S = QString(FieldSeparator);
const QString M = QString(LineBreakMark);

// Every test that formats a source record needs a key of its own.
class VaultKey : public ::testing::Environment
{
public:
    // GoogleTest calls this once before the first test, so all tests here share one config home
    // and one key.
    void SetUp() override { m_home = std::make_unique<ScopedConfigHome>(m_dir.path()); }
    // Ends the config home while its temporary folder still exists.
    void TearDown() override { m_home.reset(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigHome> m_home;
};
// GoogleTest takes ownership of the environment and deletes it. The variable exists only to make
// the registration run during static initialization, before the tests start.
const auto* const g_vault = ::testing::AddGlobalTestEnvironment(new VaultKey);

// A slash is added unless the folder already ends in one; the name is not looked at, hence
// "app//x". An empty folder gives a path at the root, not a relative one.
TEST(TextHelpers, JoinPath)
{
    EXPECT_EQ(JoinPath("/home/u/app", "pop3.vdb"), "/home/u/app/pop3.vdb");
    EXPECT_EQ(JoinPath("/home/u/app/", "pop3.vdb"), "/home/u/app/pop3.vdb");
    EXPECT_EQ(JoinPath("", "pop3.vdb"), "/pop3.vdb");
    EXPECT_EQ(JoinPath("app", "/x"), "app//x");
}

TEST(TextHelpers, ReplaceAll)
{
    struct Case
    {
        QString source, find, replacement, expected;
    };
    // The search goes once from left to right and does not look again at what it inserted. In
    // "aaa" the first two letters become "b" and the third has no partner left, giving "ba";
    // replacing "," by ",," would never end if the result were searched again. An empty search
    // text changes nothing, and case matters.
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"}, {"x,y", ",", ",,", "x,,y"}, {"abc", "", "z", "abc"},
        {"AB", "ab", "z", "AB"},  {"", "a", "b", ""},         {"aXbXc", "X", "", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.source, c.find, c.replacement), c.expected) << c.source.toStdString();
}

// What a one-line field keeps, and that a record writes it back unchanged.
TEST(TextHelpers, OneLineText)
{
    struct Case
    {
        QString typed, kept;
    };
    // Each unwanted character becomes one blank, so the length stays the same and CR LF leaves two
    // blanks. DEL, U+0085 and the Unicode line and paragraph separators count as unwanted; the
    // no-break space and surrogate pairs stay.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"two\r\nlines\rand\nmore", "two  lines and more"},
        {QString("a") + FieldSeparator + "b" + LineBreakMark + "c", "a b c"},
        {QString("nul") + QChar(0) + "tab\tdel\x7f", "nul tab del "},
        {QString::fromUtf16(u"line\u2028para\u2029end\u0085"), "line para end "},
        {QString::fromUtf16(u"Grüße \u00a0😀"), QString::fromUtf16(u"Grüße \u00a0😀")},
    };
    for (const Case& c : cases) {
        const QString kept = OneLineText(c.typed);
        EXPECT_EQ(kept, c.kept) << c.typed.toStdString();
        // Text that has been through OneLineText must pass the writer and the splitter without a
        // further change.
        EXPECT_EQ(SplitRecordLine(RecordLineWriter().field(kept).line()).fields, QStringList{kept});
    }
}

TEST(TextHelpers, RandomLetters)
{
    // Zero and negative counts both give an empty string rather than an error.
    EXPECT_EQ(RandomLetters(0), "");
    EXPECT_EQ(RandomLetters(-1), "");
    const QString letters = RandomLetters(300);
    ASSERT_EQ(letters.size(), 300);
    for (QChar c : letters)
        EXPECT_TRUE(c >= u'a' && c <= u'z');
}

TEST(RecordLine, Split)
{
    struct Case
    {
        QString line;
        bool complete;
        QStringList fields;
    };
    // The separator ends a field rather than standing between two, so S + S is two empty fields.
    // If text follows the last separator the line counts as cut off, and none of its fields are
    // given, not even the whole ones before the cut.
    const Case cases[] = {
        {"", false, {}},
        {"x" + S, true, {"x"}},
        {S + S, true, {"", ""}},
        {S + S + S, true, {"", "", ""}},
        {"x" + S + "y", false, {}},
        {"no separator", false, {}},
        {"a" + M + "b" + S, true, {"a\r\nb"}},
    };
    for (const Case& c : cases) {
        const SplitFields split = SplitRecordLine(c.line);
        EXPECT_EQ(split.complete, c.complete) << c.line.toStdString();
        EXPECT_EQ(split.fields, c.fields) << c.line.toStdString();
    }
}

TEST(RecordLine, WriterKeepsEveryRecordOnOneLine)
{
    // Holds the characters that have a meaning in the file, plus a NUL. Both kinds of field turn
    // each into a blank; a mark kept from the text would read back as a line break that was never
    // there.
    const QString hostile = QStringLiteral("a") + S + "b" + M + "c" + QChar(0) + "d";
    EXPECT_EQ(RecordLineWriter().field(hostile).line(), "a b c d" + S);
    EXPECT_EQ(RecordLineWriter().field("x\r\ny\rz\n").line(), "x  y z " + S);
    // Here CR LF counts as one break and gives one mark, as a lone CR or LF does, while a one-line
    // field gives a blank for each of the two characters.
    EXPECT_EQ(RecordLineWriter().multiLineField("x\r\ny\rz\nw").line(), "x" + M + "y" + M + "z" + M + "w" + S);
    EXPECT_EQ(RecordLineWriter().multiLineField(hostile).line(), "a b c d" + S);
}

TEST(MailUnit, RoundTripsEveryField)
{
    TMailUnit unit;
    unit.Source = "mail.example.org";
    unit.MessageId = "<1@example.org>";
    unit.FromAddress = "ann@example.org";
    unit.FromName = "Ann\r\nSecond";
    unit.SenderAddress = "list@example.org";
    unit.SenderName = "List";
    unit.Subject = "Hello " + S + " there"; // hostile: a separator in the subject
    unit.Date = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    unit.Body = "line one\r\nline two\rlone CR\nlone LF" + QString(QChar(0)) + "after NUL";
    unit.Attachments = "2";
    unit.MessageType = "IPM.Note";
    unit.Category = CategorySpam;

    const QString line = MailUnitToStr(unit);
    // Fourteen fields, each closed by its own separator, the last one included.
    EXPECT_EQ(line.count(FieldSeparator), 14);
    EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)));
    // Index 8 is the ninth field, the body.
    EXPECT_EQ(line.section(FieldSeparator, 8, 8),
              "line one" + M + "line two" + M + "lone CR" + M + "lone LF after NUL");

    TMailUnit back;
    ASSERT_TRUE(StrToMailUnit(back, line));
    // The round trip is not exact: the separator in the subject turns into a blank, each kind of
    // line break in the body comes back as CR LF, and the 890 milliseconds are gone. FromName is
    // not adjusted, because its CR LF survives as it does in the body.
    TMailUnit expected = unit;
    expected.Subject = "Hello   there";
    expected.Body = "line one\r\nline two\r\nlone CR\r\nlone LF after NUL";
    expected.Date = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(back, expected);
}

TEST(MailUnit, DateForms)
{
    struct Case
    {
        QDateTime date;
        QString written;
    };
    // A time of exactly midnight is left out of the text, and a date without a time reads as
    // midnight again. Milliseconds are cut, not rounded: 13:04:05.999 stays at second 05.
    const Case cases[] = {
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "2026-01-02"},
        {QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5, 999)), "2026-01-02 13:04:05"},
        {ZeroDate(), "1899-12-30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatRecordDate(c.date), c.written);
        bool ok = false;
        EXPECT_EQ(
            ParseRecordDate(c.written, &ok),
            QDateTime(c.date.date(), QTime(c.date.time().hour(), c.date.time().minute(), c.date.time().second())));
        EXPECT_TRUE(ok);
    }
    // Lines written in the regional form still read.
    const QLocale locale = QLocale::system();
    const QDateTime when(QDate(2024, 11, 9), QTime(8, 30, 15));
    // In a Qt time format "t" stands for the time zone, which the written form goes without;
    // trimming removes the blank it leaves behind.
    QString longTime = locale.timeFormat(QLocale::LongFormat).remove(u't').trimmed();
    const QString regional = locale.toString(when, locale.dateFormat(QLocale::ShortFormat) + " " + longTime);
    bool ok = false;
    const QDateTime read = ParseRecordDate(regional, &ok);
    EXPECT_TRUE(ok) << regional.toStdString();
    // Only the time is compared, since a short regional date may have a two-digit year that does
    // not read back as 2024.
    EXPECT_EQ(read.time(), when.time());
}

TEST(MailUnit, FixedDateFormsReadOnlyWhenWhole)
{
    struct Case
    {
        QString written;
        QDateTime date;
    };
    // An empty date marks text that must be refused. Blanks and tabs around the text are accepted,
    // but the rest has to match in full: 29 February passes for 2024 and fails for 2026, and hour
    // 24, second 60, year 0, a "T" between date and time, or missing seconds all fail.
    const Case cases[] = {
        {"2026-01-02 13:04:05", QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5))},
        {"  2026-01-02\t", QDateTime(QDate(2026, 1, 2), QTime(0, 0))},
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"0001-01-01", QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"2026-02-29", {}},
        {"2026-13-01", {}},
        {"2026-00-10", {}},
        {"0000-01-01", {}},
        {"2026-01-02 24:00:00", {}},
        {"2026-01-02 13:60:00", {}},
        {"2026-01-02 13:04:60", {}},
        {"2026-01-02T13:04:05", {}},
        {"2026/01/02", {}},
        {"2026-01-0x", {}},
        {"2026-01-02 13:04", {}},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so the check below fails if the call
        // leaves it untouched.
        bool ok = !c.date.isValid();
        EXPECT_EQ(ParseRecordDate(c.written, &ok), c.date) << c.written.toStdString();
        EXPECT_EQ(ok, c.date.isValid()) << c.written.toStdString();
    }
}

TEST(MailUnit, LinesThatAreNotTaken)
{
    TMailUnit unit;
    unit.Subject = "previous";
    // Too few fields by one: the call returns true but assigns nothing. Had the fields been read,
    // "f" in the place of the date would have thrown.
    const QString thirteen = QString("f" + S).repeated(13);
    // The same date in each place lets the date field parse wherever it is; the field beyond the
    // fourteenth is ignored.
    const QString fifteen = QString("2026-01-01" + S).repeated(15);

    EXPECT_FALSE(StrToMailUnit(unit, ""));
    EXPECT_FALSE(StrToMailUnit(unit, "a" + S + "b"));
    EXPECT_TRUE(StrToMailUnit(unit, thirteen));
    EXPECT_EQ(unit.Subject, "previous");

    EXPECT_TRUE(StrToMailUnit(unit, fifteen));
    EXPECT_EQ(unit.Category, "2026-01-01");
    EXPECT_EQ(unit.Date, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
}

TEST(MailUnit, UnreadableDateFailsNamingTheField)
{
    TMailUnit unit;
    // Has all fourteen fields, so that reading gets as far as the eighth, the date, instead of
    // stopping at the field count.
    const QString line = "src" + S + "id" + S + "from" + S + "name" + S + S + S + "subj" + S + "not a date" + S + "body"
                         + S + S + S + S + S + S;
    try {
        StrToMailUnit(unit, line);
        FAIL() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_TRUE(e.message().contains("Date")) << e.what();
        EXPECT_TRUE(e.message().contains("not a date"));
    }
    EXPECT_EQ(unit.Subject, "subj"); // fields before the date are assigned
    EXPECT_EQ(unit.Body, "");
}

TEST(SourceRecord, LinesGivingTheDefaults)
{
    // All seven fields are there, but the last lacks its closing separator, so the line counts as
    // cut off.
    const QString seven = "id" + S + "n" + S + "h" + S + "995" + S + "l" + S + "p" + S + "yes";
    for (const QString& line : {QString(), QString("a" + S).repeated(6), seven}) {
        RPOP3Host host;
        // A line that is not taken resets the whole record; a value left from an earlier source
        // must not show through.
        host.Id = "stale";
        StrToPOP3Host(line, host);
        EXPECT_EQ(host.Id, "");
        EXPECT_EQ(host.Port, 110);
        EXPECT_EQ(host.Active, "0");
        EXPECT_FALSE(host.isActive());
    }
}

TEST(SourceRecord, RoundTripProtectsThePassword)
{
    // The password stands in plain text and is still read. The port only has to be an integer, as
    // -5 shows: reading does not check its range.
    const QString plainLine = "0512345abc" + S + "Work" + S + "pop.example.org" + S + "-5" + S + "ann" + S + "s3cret"
                              + S + "yes" + S + "extra" + S;
    RPOP3Host host;
    StrToPOP3Host(plainLine, host);
    EXPECT_EQ(host.Password, "s3cret");
    EXPECT_EQ(host.Port, -5);
    EXPECT_TRUE(host.isActive());

    const QString line = POP3HostToStr(host);
    const QStringList fields = SplitRecordLine(line).fields;
    ASSERT_EQ(fields.size(), 7); // the extra field is dropped
    EXPECT_TRUE(fields[5].startsWith(PasswordVault::ProtectedMarker));
    EXPECT_FALSE(line.contains("s3cret"));
    RPOP3Host back;
    StrToPOP3Host(line, back);
    EXPECT_EQ(back.Password, "s3cret");
    EXPECT_EQ(back.Host, "pop.example.org");

    // An empty password gives an empty field without the marker.
    host.Password.clear();
    EXPECT_EQ(SplitRecordLine(POP3HostToStr(host)).fields[5], "");
    // The Id decides whether there is a record at all: without one the line is empty, although the
    // other fields are still filled.
    host.Id.clear();
    EXPECT_EQ(POP3HostToStr(host), "");
}

TEST(SourceRecord, ActiveIsExactlyYes)
{
    // The comparison is exact and minds case, so "Yes" in a file edited by hand leaves the source
    // inactive.
    for (const char* value : {"Yes", "YES", "no", "0", ""}) {
        RPOP3Host host;
        host.Active = value;
        EXPECT_FALSE(host.isActive()) << value;
    }
}

TEST(SourceRecord, BadPortFailsAfterTheFirstFields)
{
    // No digits at all, a letter in front, and a number too large for 32 bits. Fields are assigned
    // in the order of the line, so Host, before the port, is set when the exception comes, and
    // Login, after it, is not.
    for (const QString& port : {QString(""), QString("x1"), QString("99999999999")}) {
        RPOP3Host host;
        const QString line = "id" + S + "n" + S + "h" + S + port + S + "l" + S + S + "yes" + S;
        EXPECT_THROW(StrToPOP3Host(line, host), QuilletError) << port.toStdString();
        EXPECT_EQ(host.Host, "h");
        EXPECT_EQ(host.Login, "");
    }
}

TEST(SourceRecord, ReadingWithoutThrowingNamesWhatIsWrongWithTheLine)
{
    const QString good = "id" + S + "Work" + S + "h" + S + "995" + S + "l" + S + S + "yes" + S;
    const struct
    {
        const char* name;
        QString line;
        bool read;
        QString problem;
        QString id, active; // what was still read
    } cases[] = {
        {"a source", good, true, "", "id", "yes"},
        {"an empty line", "", true, "", "", "0"},
        {"cut short", good.chopped(3), false,
         "line 4 is damaged (its last field lacks its end mark), so it is not read", "", "0"},
        {"too few fields", QString("a" + S).repeated(6), false,
         "line 4 is damaged (it has 6 of the 7 fields of a mail source), so it is not read", "", "0"},
        {"bad port, inactive", "id" + S + "Work" + S + "h" + S + "x1" + S + "l" + S + S + "no" + S, false,
         "'x1' is not a valid integer value: the Port of the mail source \"Work\" on line 4 of pop3.vdb", "id", "no"},
        {"bad port, active", "id" + S + "Work" + S + "h" + S + S + "l" + S + S + "yes" + S, false,
         "'' is not a valid integer value: the Port of the mail source \"Work\" on line 4 of pop3.vdb", "id", "yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RPOP3Host host;
        QString problem;
        // The 4 is the line number that the messages repeat.
        EXPECT_EQ(ReadPOP3Host(c.line, host, 4, &problem), c.read);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(host.Id, c.id);
        EXPECT_EQ(host.Active, c.active);
    }
}

// Seven digits and then three letters, in the form of "0512345abc".
TEST(SourceRecord, MakeSourceId)
{
    const QString id = MakeSourceId();
    ASSERT_EQ(id.size(), 10);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(id[i].isDigit());
    for (int i = 7; i < 10; ++i)
        EXPECT_TRUE(id[i] >= u'a' && id[i] <= u'z');
}

TEST(Settings, FirstLineWithTheKeyRegardlessOfCase)
{
    // The value is all that follows the first "=", so "old=tag" keeps its own. A line without "="
    // is skipped, and a key that is absent gives the same empty text as a key with no value.
    QStringList settings = {"junk line", "password=old=tag", "Password=second", "Outgoing="};
    EXPECT_EQ(GetSetting(settings, SettingKeys::Password), "old=tag");
    EXPECT_EQ(GetSetting(settings, SettingKeys::Outgoing), "");
    EXPECT_EQ(GetSetting(settings, SettingKeys::AccountId), "");

    // Rewrites the first match in place with the key's own spelling and leaves the second Password
    // line alone; a key not found is added at the end.
    SetSetting(settings, SettingKeys::Password, "new");
    EXPECT_EQ(settings, QStringList({"junk line", "Password=new", "Password=second", "Outgoing="}));
    SetSetting(settings, SettingKeys::IniWidth, "800");
    EXPECT_EQ(settings.last(), "IniWidth=800");
    settings[1] = "PASSWORD=new";
    // An empty value removes the line instead of writing "Password=". Only the first match goes,
    // so "second" becomes the value that GetSetting finds from now on.
    SetSetting(settings, SettingKeys::Password, "");
    EXPECT_EQ(settings, QStringList({"junk line", "Password=second", "Outgoing=", "IniWidth=800"}));
    // Clearing a key that is not there adds no line.
    SetSetting(settings, SettingKeys::AccountId, "");
    EXPECT_EQ(settings.size(), 4);
}

TEST(Settings, SecureListLine)
{
    struct Case
    {
        QString line, address, name;
    };
    // The line is split at the first separator only, so a later one stays part of the name. With
    // no separator the whole line is the name and the address is empty.
    const Case cases[] = {
        {"a@x.org" + S + "Ann", "a@x.org", "Ann"},
        {"a@x.org" + S, "a@x.org", ""},
        {"only name", "", "only name"},
        {"a@x.org" + S + "A" + S + "B", "a@x.org", "A" + S + "B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecureAddress(c.line), c.address);
        EXPECT_EQ(SecureName(c.line), c.name);
    }
    // Unlike a record line, this one has no separator at its end. The CR LF in the name becomes
    // two blanks, which keeps the entry on one line.
    EXPECT_EQ(MakeSecureLine("a@x.org", "Ann\r\nB"), "a@x.org" + S + "Ann  B");
}

} // namespace
