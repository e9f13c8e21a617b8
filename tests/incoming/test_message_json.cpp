// The headless check's JSON line of a message, against what QJsonDocument writes for it.
#include "incoming/MessageJson.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Builds the expected line. QJsonObject keeps its keys sorted, so the order written here does not
// matter, but the writer under test must put its keys in alphabetical order to match byte for
// byte.
QByteArray qtJsonLine(const TMailUnit& unit)
{
    const QJsonObject object{
        {"category", unit.Category},
        {"source", unit.Source},
        {"message_id", unit.MessageId},
        {"from_address", unit.FromAddress},
        {"from_name", unit.FromName},
        {"sender_address", unit.SenderAddress},
        {"sender_name", unit.SenderName},
        {"subject", unit.Subject},
        {"date", unit.Date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
        {"body", unit.Body},
        {"attachments", unit.Attachments},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The buffer writes straight into bytes. A failed write marks the calling test as failed, and
// whatever was written is still returned for the comparison.
QByteArray ourJsonLine(const TMailUnit& unit)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteMessageJson(buffer, unit));
    return bytes;
}

} // namespace

TEST(MessageJson, EveryTextIsWrittenAsQJsonDocumentWritesIt)
{
    // The literal with lone surrogates is split because a hex escape takes every hex digit after
    // it, and would swallow the b.
    const struct
    {
        const char* name;
        QString text;
    } texts[] = {
        {"empty", QString()},
        {"plain", QStringLiteral("Lunch on Thursday?")},
        {"quotes and backslashes", QStringLiteral("say \"hi\" to C:\\mail\\")},
        {"line breaks and tabs", QStringLiteral("one\r\ntwo\n\tthree\r")},
        {"other control characters", QString::fromUtf16(u"\u0000\u0001\u0008\u000c\u001f\u007f end")},
        {"non-ASCII", QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln \u20ac \u041f\u0440\u0438\u0432\u0435\u0442")},
        {"outside the BMP", QString::fromUtf16(u"mail \U0001F4E7 here")},
        {"lone surrogates", QString::fromUtf16(u"a\xD800"
                                               "b\xDC00")},
        {"a slash and U+2028", QString::fromUtf16(u"a/b\u2028c")},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        TMailUnit unit;
        unit.Category = QStringLiteral("spam");
        unit.Source = QStringLiteral("msexpress");
        // The same text goes through four fields, while category and source keep plain values.
        unit.MessageId = t.text;
        unit.FromName = t.text;
        unit.Subject = t.text;
        unit.Body = t.text;
        unit.Date = QDateTime(QDate(2026, 3, 4), QTime(15, 16, 17));
        EXPECT_EQ(ourJsonLine(unit), qtJsonLine(unit));
    }
}

TEST(MessageJson, ALargeBodyGoesOutInSlicesAndWhole)
{
    TMailUnit unit;
    // The plain run takes 307200 bytes, the line break and the accented letter 6 more, and each of
    // the 102400 quotes doubles to two bytes when escaped. The output is thus much longer than the
    // text, and a slice cut by input length must allow for that.
    unit.Body = QString(300 * 1024, u'x') + QStringLiteral("\r\n\u00e9") + QString(100 * 1024, u'"');
    EXPECT_EQ(ourJsonLine(unit), qtJsonLine(unit));
}
