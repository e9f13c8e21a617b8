// Large texts converted a slice at a time: nothing lost or doubled where slices meet, and a
// source that someone else still holds is left exactly as it was.
#include "platform/LargeText.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

using LargeText::Slice;

struct Case
{
    const char* name;
    QString text;
};

// Texts whose slice boundaries (counted from the end) fall inside a character or a pair.
QList<Case> cases()
{
    const QString a(Slice - 1, u'a');
    return {
        {"short", QStringLiteral("Grüße 😀")},
        {"ASCII over three slices", QString(3 * Slice + 17, u'x')},
        {"a pair across the slice", QStringLiteral("x") + QStringLiteral("😀") + a},
        {"two bytes across the slice", QStringLiteral("é") + QString(Slice - 1, u'b')},
        {"three bytes across the slice", QStringLiteral("€€") + QString(2 * Slice - 2, u'c')},
        {"letters of two bytes throughout", QStringLiteral("Привет\r\n").repeated(Slice / 3)},
    };
}

TEST(LargeText, TextGoesToUtf8AndBackWhole)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = c.text.toUtf8();
        QString given(c.text.constData(), c.text.size()); // a copy of its own
        QByteArray utf8 = LargeText::toUtf8(std::move(given));
        EXPECT_TRUE(given.isEmpty());
        EXPECT_TRUE(utf8 == expected) << "sizes " << utf8.size() << " and " << expected.size();
        QString back = LargeText::fromUtf8(std::move(utf8));
        EXPECT_TRUE(utf8.isEmpty());
        EXPECT_TRUE(back == c.text) << "sizes " << back.size() << " and " << c.text.size();
    }
}

TEST(LargeText, SharedSourceIsLeftAsItWas)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString keptText = c.text; // shares the bytes with what is given away
        QString text = keptText;
        EXPECT_TRUE(LargeText::toUtf8(std::move(text)) == c.text.toUtf8());
        EXPECT_TRUE(keptText == c.text);

        const QByteArray keptBytes = c.text.toUtf8();
        QByteArray bytes = keptBytes;
        EXPECT_TRUE(LargeText::fromUtf8(std::move(bytes)) == c.text);
        EXPECT_TRUE(keptBytes == c.text.toUtf8());
    }
}

} // namespace
