#include "mailaccess/MimeReader.h"
#include "platform/LargeText.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QUILLET_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

struct Expected
{
    const char* file;
    QString messageId, fromAddress, fromName, senderAddress, senderName, subject;
    QDateTime date;
    QString bodyContains;    // a line the body must hold
    QString bodyNotContains; // text of a part that must not be the body
    int attachments;
};

// Names the fixture in test output instead of dumping the bytes of the case.
void PrintTo(const Expected& e, std::ostream* out)
{
    *out << e.file;
}

class RealWorldMessages : public ::testing::TestWithParam<Expected>
{
};

TEST_P(RealWorldMessages, FieldsAsTheMailCheckSeesThem)
{
    const Expected& e = GetParam();
    const MimeContent c = ReadMimeMessage(fixture(e.file));
    EXPECT_EQ(c.messageId, e.messageId);
    EXPECT_EQ(c.fromAddress, e.fromAddress);
    EXPECT_EQ(c.fromName, e.fromName);
    EXPECT_EQ(c.senderAddress, e.senderAddress);
    EXPECT_EQ(c.senderName, e.senderName);
    EXPECT_EQ(c.subject, e.subject);
    EXPECT_EQ(c.date, e.date);
    EXPECT_EQ(c.date.timeSpec(), Qt::LocalTime);
    if (e.bodyContains.isEmpty())
        EXPECT_EQ(c.body, QString());
    else
        EXPECT_TRUE(c.body.contains(e.bodyContains)) << c.body.toStdString();
    if (!e.bodyNotContains.isEmpty()) {
        EXPECT_FALSE(c.body.contains(e.bodyNotContains)) << c.body.toStdString();
    }
    EXPECT_EQ(c.attachmentCount, e.attachments);
}

const QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealWorldMessages,
    ::testing::Values(
        // The HTML alternative comes last, so it is the body; QP and UTF-8 decoded.
        Expected{"alternative-qp.eml", "<alt.1@example.org>", "anna@example.org", u("Anna Müller"), "", "",
                 u("Grüße aus Köln and more"), utc(2026, 12, 14, 8, 30, 0), u("<p>schöne Grüße. Tag: käsekuchen</p>"),
                 "Hallo Bob,\r\n\r\n", 0},
        // Single part in base64 and ISO-8859-1; the Sender name's encoded words are decoded too.
        Expected{"base64-latin1.eml", "<b64.2@shop.example>", "noreply@shop.example", "Shop", "versand@shop.example",
                 u("Versand Köln"), u("Ihre Bestellung für Köln"), utc(2026, 12, 15, 8, 0, 0),
                 u("Ihr Paket für Köln ist unterwegs.\r\nTag: käsekuchen"), "", 0},
        // Alternative nested in mixed: the HTML leaf is the last text part. A named PDF, an inline
        // picture with a file name and a text attachment are all attachments, never the body.
        Expected{"mixed-attachments.eml", "<mixed.3@example.net>", "carl@example.net", "Carl Jones", "", "",
                 "Report attached", utc(2026, 12, 2, 22, 45, 12), "<p>See the <b>report</b>.</p>",
                 "notes, not the body", 3},
        Expected{"only-attachments.eml", "<att.4@example.net>", "scanner@example.net", "", "", "", "Scan",
                 utc(2026, 12, 3, 8, 0, 0), "", "", 1},
        // Plain 8bit without a charset: not UTF-8, so read as ISO-8859-1; no Message-ID.
        Expected{"plain-8bit-undeclared.eml", "", "dieter@example.de", "Dieter", "list@example.de", u("Listen Büro"),
                 u("Grüße"), utc(2026, 12, 4, 12, 0, 0), u("Grüße aus Köln\r\nTag: käsekuchen"), "", 0},
        // Plain text sent inline with a file name, as some mail clients do: it is the body; the
        // inline picture with a file name beside it is still an attachment.
        Expected{"inline-text-with-filename.eml", "<5A1C2E7F-3B1D-4C7E-9E2A-0D6B1F8C4A21@example.com>",
                 "petra@example.com", "Petra Lang", "", "", "Re: Sunday", utc(2026, 12, 14, 18, 2, 11),
                 "Sunday suits me. Tag: walnussbrot", "", 1},
        // A bounce: the null address keeps its quoted display name.
        Expected{"bounce-quoted-name.eml", "<20261212214003.8E21B1C0052@mx.example.net>", "", "Mail Delivery System",
                 "", "", "Undelivered Mail Returned to Sender", utc(2026, 12, 12, 21, 40, 3),
                 "Your message could not be delivered.", "", 0},
        // A group without members names no sender at all: empty address and name.
        Expected{"undisclosed-group-from.eml", "<newsletter.77@lists.example.org>", "", "", "", "", "Weekly digest",
                 utc(2026, 12, 10, 6, 0, 0), "This week in the club.", "", 0},
        // A NUL in the body becomes a blank; the text after it is kept.
        Expected{"nul-in-body.eml", "<nul.9@example.org>", "gw@example.org", "Old Gateway", "", "", "Export",
                 utc(2026, 12, 11, 9, 15, 0), "Record 1  padded\r\nTag: walnussbrot after the NUL", "", 0}));

TEST(MimeReader, LineEndsBecomeCrLfWhateverTheMessageUses)
{
    const MimeContent c = ReadMimeMessage("Subject: x\n\nline one\nline two\n");
    EXPECT_EQ(c.body, QStringLiteral("line one\r\nline two\r\n"));
}

// Where two texts part, for a failure message that does not print megabytes.
std::string firstDifference(const QString& got, const QString& want)
{
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ", first difference at "
           + std::to_string(at) + ": " + got.mid(at, 12).toStdString() + " | " + want.mid(at, 12).toStdString();
}

// The body comes out the same whichever way the message is handed over: kept by the caller
// (read in place), given away (freed or scrapped as the text is made), or received into a buffer.
void expectEveryWayIn(const QByteArray& raw, const QString& body)
{
    const auto check = [&](const char* way, const MimeContent& content) {
        EXPECT_TRUE(content.body == body) << way << ": " << firstDifference(content.body, body);
    };
    check("kept", ReadMimeMessage(raw));
    check("a shared copy given", ReadMimeMessage(QByteArray(raw)));
    check("given", ReadMimeMessage(QByteArray(raw.constData(), raw.size())));
    MimeBuffer kept;
    kept.append(raw.constData(), raw.size());
    check("kept in a buffer", ReadMimeMessage(kept));
    EXPECT_TRUE(kept.toByteArray() == raw);
    MimeBuffer given;
    given.append(raw.constData(), raw.size());
    check("given in a buffer", ReadMimeMessage(std::move(given)));
    EXPECT_EQ(given.size(), 0);
}

TEST(MimeReader, EveryWayInGivesTheSameBody)
{
    const struct
    {
        const char* name;
        QByteArray raw;
        QString body;
    } cases[] = {
        {"bare LF and CR, 8bit", "Subject: x\nContent-Transfer-Encoding: 8bit\n\none\ntwo\rthree\r\nfour",
         u("one\r\ntwo\r\nthree\r\nfour")},
        {"a NUL in 8bit text", QByteArrayLiteral("Subject: x\n\na\0b\n"), u("a b\r\n")},
        {"UTF-8 of two bytes a character", "Content-Type: text/plain; charset=utf-8\n\nГрüße\n", u("Грüße\r\n")},
        {"undeclared, not UTF-8", "Subject: x\n\nK\xf6ln\n", u("Köln\r\n")},
        {"ISO-8859-2 with a NUL", QByteArrayLiteral("Content-Type: text/plain; charset=iso-8859-2\n\n\xb3\0d\xbf\n"),
         u("ł dż\r\n")},
        {"quoted-printable",
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
         "Gr=C3=BC=\nße=0Anext\n",
         u("Grüße\r\nnext\r\n")},
        {"base64 with LF inside", "Content-Transfer-Encoding: base64\n\n" + QByteArray("a\nb\r\nc\n").toBase64() + "\n",
         u("a\r\nb\r\nc\r\n")},
        {"a forwarded message as the body", "Content-Type: message/rfc822\n\nSubject: inner\n\nhello\n",
         u("Subject: inner\r\n\r\nhello\r\n")},
        {"the last text part",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nfirst\n"
         "--b\nContent-Type: text/plain\n\nsecond\n--b--\n",
         u("second")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectEveryWayIn(c.raw, c.body);
    }
}

// Line ends and NULs are found eight characters at a time: each kind at every place within and
// across those blocks must come out as one at a time would make it.
TEST(MimeReader, LineEndsAndNulsAtEveryPlaceOfABlock)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString text;
    } kinds[] = {
        {"CR LF", "\r\n", u("\r\n")},         {"bare LF", "\n", u("\r\n")}, {"bare CR", "\r", u("\r\n")},
        {"NUL", QByteArray(1, '\0'), u(" ")}, {"tab", "\t", u("\t")},       {"CR CR LF", "\r\r\n", u("\r\n\r\n")},
    };
    for (const auto& kind : kinds) {
        for (int at = 0; at < 19; ++at) {
            SCOPED_TRACE(std::string(kind.name) + " after " + std::to_string(at));
            const QByteArray before(at, 'a'), after(21 - at, 'b');
            const MimeContent content = ReadMimeMessage("Subject: x\nContent-Type: text/plain; charset=utf-8\n\n"
                                                        + before + kind.bytes + "\xc3\xa9" + after);
            EXPECT_EQ(content.body, QString::fromLatin1(before) + kind.text + u("é") + QString::fromLatin1(after));
        }
    }
}

// Headers of megabytes are no mail's: those after the first MiB are left out, so that the
// parser, which holds each header twice, never holds them all.
TEST(MimeReader, HeaderLinesPastTheBoundAreLeftOutAndTheBodyStillRead)
{
    QByteArray headers = "Subject: big\r\nMessage-ID: <big@example.org>\r\n";
    while (headers.size() < (3 << 20))
        headers += "X-Note: " + QByteArray(1014, 'h') + "\r\n";
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        const QByteArray raw = headers + "X-Late: after the bound" + end + end + "the body" + end;
        expectEveryWayIn(raw, u("the body\r\n"));
        const MimeContent content = ReadMimeMessage(raw);
        EXPECT_EQ(content.subject, u("big"));
        EXPECT_EQ(content.messageId, u("<big@example.org>"));
        EXPECT_TRUE(
            content.warnings.contains(QStringLiteral("the header lines after the first 1048576 bytes were left out")))
            << content.warnings.join(u'|').toStdString();
    }
    // No blank line at all: every line is a header, and none of them is the body.
    EXPECT_EQ(ReadMimeMessage(headers).body, QString());
}

// A large body is made text a slice at a time: nothing may be lost or doubled where one slice
// ends and the next begins, whatever stands there.
TEST(MimeReader, LargeBodiesComeOutWholeAcrossSlices)
{
    const qsizetype slice = LargeText::Slice;
    const QByteArray before(slice - 1, 'a'); // the next byte is the last of the first slice
    const QString textBefore(slice - 1, u'a');
    const QByteArray cp1251Line("\xcf\xf0\xe8\xe2\xe5\xf2\n"); // more output than iconv is given room for at once
    const QByteArray umlauts = QByteArray("\xc3\xbc\n").repeated(slice / 2 + 10);
    const struct
    {
        const char* name;
        QByteArray head, body;
        QString text;
    } cases[] = {
        {"a character of two bytes", "charset=utf-8", before + "\xc3\xa9\n", textBefore + u("é\r\n")},
        {"a character of four bytes", "charset=utf-8",
         before.left(slice - 2)
             + "\xf0\x9f\x98\x80"
               "b",
         textBefore.left(slice - 2) + u("😀b")},
        {"CR LF", "charset=utf-8", before + "\r\ny\n", textBefore + u("\r\ny\r\n")},
        {"a bare CR", "charset=utf-8", before + "\ry", textBefore + u("\r\ny")},
        {"a bare CR at the very end", "charset=utf-8", before + "xy\r", textBefore + u("xy\r\n")},
        {"undeclared, not UTF-8", "", before + "\xf6\n", textBefore + u("ö\r\n")},
        {"Shift_JIS", "charset=shift_jis", before + "\x82\xa0\n", textBefore + u("あ\r\n")},
        {"ISO-2022-JP, its escapes across", "charset=iso-2022-jp", before.left(slice - 3) + "\x1b$B$\"\x1b(B\n",
         textBefore.left(slice - 3) + u("あ\r\n")},
        {"windows-1251", "charset=windows-1251", cp1251Line.repeated(slice / 7 + 3),
         u("Привет\r\n").repeated(slice / 7 + 3)},
        {"declared Shift_JIS but not in it, far in", "charset=shift_jis", before + "xx\xff\xff\n",
         textBefore + u("xxÿÿ\r\n")},
        {"base64", "charset=utf-8\nContent-Transfer-Encoding: base64", umlauts.toBase64(),
         u("ü\r\n").repeated(slice / 2 + 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray type = c.head.isEmpty() ? QByteArray("text/plain") : "text/plain; " + c.head;
        expectEveryWayIn("Subject: x\nContent-Type: " + type + "\n\n" + c.body, c.text);
    }
}

TEST(MimeReader, HostileInputNeverLosesTheMessage)
{
    struct Case
    {
        const char* name;
        QByteArray raw;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\x01\x02\xff\xfe not a header at all\r\n\r\n\xff body")},
        {"multipart without boundary", "Content-Type: multipart/mixed\r\nSubject: s\r\n\r\nbody text\r\n"},
        {"unterminated multipart",
         "Content-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\nContent-Type: text/plain\r\n\r\ncut off"},
        {"unknown charset", "Content-Type: text/plain; charset=x-nonesuch\r\n\r\nplain words\r\n"},
        {"bad date", "Date: yesterday at noon\r\n\r\nx\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MimeContent content = ReadMimeMessage(c.raw);
        EXPECT_FALSE(content.date.isValid());
    }
    EXPECT_EQ(ReadMimeMessage(cases[3].raw).body, QStringLiteral("cut off"));
    EXPECT_EQ(ReadMimeMessage(cases[4].raw).body, QStringLiteral("plain words\r\n"));
}

TEST(MimeReader, DeepNestingIsReportedNotFollowedForever)
{
    QByteArray raw;
    for (int i = 0; i < 2000; ++i)
        raw += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b"
               + QByteArray::number(i) + "\r\n";
    raw += "Content-Type: text/plain\r\n\r\ndeep\r\n";
    const MimeContent content = ReadMimeMessage(raw);
    EXPECT_FALSE(content.warnings.isEmpty());
}

} // namespace
