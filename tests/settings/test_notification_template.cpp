/*
 * Checks how a notification is made from a template: the named blocks are replaced by a value, and
 * the template file is read as text with CR LF line ends. The format is covered by a table run
 * through one parameterised test that compares the whole result, with block() building the
 * markers. Separate tests cover very many blocks and the bound on the length of the result, past
 * which a QuilletError is thrown. The reading tests write their files into a temporary folder; an
 * absent file gives empty text, while one that cannot be read or is too large throws.
 */
#include "records/QuilletError.h"
#include "settings/NotificationTemplate.h"
#include "settings/TagController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Tag = QStringLiteral("blue heron");

// The name fills both markers: block("x") gives "<!vrsolo=code>x</!vrsolo=code>". Cases about
// broken or nested markers spell them out instead.
QString block(const QString& inner, const QString& name = QStringLiteral("code"))
{
    return QStringLiteral("<!vrsolo=%1>%2</!vrsolo=%1>").arg(name, inner);
}

struct TemplateCase
{
    const char* name;
    QString input;
    QString value;
    QString expected;
};

// gtest finds this by the type of its argument, so it has to stay in the namespace of
// TemplateCase. Without it a failed case would be shown as raw bytes and not by its name.
void PrintTo(const TemplateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplyTemplateCases : public ::testing::TestWithParam<TemplateCase>
{
};

} // namespace

// An opening marker pairs with the first closing one after it, and the search goes on behind that
// pair. In the case with an opening marker inside a block, the inner text is
// "a<!vrsolo=code>%element%"; its placeholder is replaced, and the "b" with the second closing
// marker stays as plain text.
TEST_P(ApplyTemplateCases, ReplacesTheBlocksOfTheName)
{
    const TemplateCase& c = GetParam();
    EXPECT_EQ(ApplyTemplate(c.input, QStringLiteral("code"), c.value), c.expected);
}

// The cases of the template format, then hostile templates: each ends, and a value or an inner
// text that holds markers is inserted as it is and not searched again.
INSTANTIATE_TEST_SUITE_P(
    Template, ApplyTemplateCases,
    ::testing::Values(
        TemplateCase{"one block with the placeholder", "Hi,\r\nmy tag is " + block("\"%element%\"") + ".\r\n", Tag,
                     "Hi,\r\nmy tag is \"blue heron\".\r\n"},
        TemplateCase{"two blocks", block("A %element%") + " and " + block("B %element%"), Tag,
                     "A blue heron and B blue heron"},
        TemplateCase{"an empty block is the value", "[" + block("") + "]", Tag, "[blue heron]"},
        TemplateCase{"a block without the placeholder keeps its inner text", block("no value here"), Tag,
                     "no value here"},
        TemplateCase{"only the first placeholder of a block", block("%element% %element%"), Tag,
                     "blue heron %element%"},
        TemplateCase{"a placeholder outside blocks stays", "%element% " + block("%element%"), Tag,
                     "%element% blue heron"},
        TemplateCase{"no block at all", "Plain letter with %element%.\r\n", Tag, "Plain letter with %element%.\r\n"},
        TemplateCase{"blank template", " \r\n\t\r\n", Tag, " \r\n\t\r\n"}, TemplateCase{"empty template", "", Tag, ""},
        TemplateCase{"markers in other letter case are text", "<!VRSOLO=code>%element%</!VRSOLO=code>", Tag,
                     "<!VRSOLO=code>%element%</!VRSOLO=code>"},
        TemplateCase{"blocks of another name stay", block("%element%", "other") + block("%element%"), Tag,
                     block("%element%", "other") + "blue heron"},
        TemplateCase{"a value holding both markers is not searched again", block("%element%") + " " + block(""),
                     block("%element%"), block("%element%") + " " + block("%element%")},
        TemplateCase{"a value holding the placeholder", block("%element%!"), "%element%", "%element%!"},
        TemplateCase{"an opening marker without a closing one", "a " + block("x") + " <!vrsolo=code>b %element%", Tag,
                     "a x <!vrsolo=code>b %element%"},
        TemplateCase{"a closing marker before the opening one", "</!vrsolo=code>a " + block("%element%"), Tag,
                     "</!vrsolo=code>a blue heron"},
        TemplateCase{"only a closing marker", "x</!vrsolo=code>", Tag, "x</!vrsolo=code>"},
        TemplateCase{"an opening marker inside a block is inner text",
                     "<!vrsolo=code>a<!vrsolo=code>%element%</!vrsolo=code>b</!vrsolo=code>", Tag,
                     "a<!vrsolo=code>blue heronb</!vrsolo=code>"},
        TemplateCase{"markers run together", "<!vrsolo=code></!vrsolo=code></!vrsolo=code><!vrsolo=code>", Tag,
                     "blue heron</!vrsolo=code><!vrsolo=code>"},
        TemplateCase{"a half marker", "<!vrsolo=code" + block("%element%") + "</!vrsolo=", Tag,
                     "<!vrsolo=codeblue heron</!vrsolo="}));

// Each block has 39 characters and becomes 11, so 3,900,000 characters shrink to 1,100,000.
// MaxNotificationChars has to be at least that for this test to pass.
TEST(ApplyTemplate, ManyBlocksInOneLongTemplate)
{
    QString input, expected;
    for (int i = 0; i < 100000; ++i) {
        input += block(QStringLiteral("%element%;"));
        expected += Tag + u';';
    }
    EXPECT_EQ(ApplyTemplate(input, QStringLiteral("code"), Tag), expected);
}

TEST(ApplyTemplate, ATextThatWouldGrowPastItsBoundIsRefusedAndOneAtTheBoundIsMade)
{
    // A template file at its size limit made of empty blocks, each replaced by the longest tag.
    const QString empty = block(QString());
    QString input;
    // Adds blocks while another whole one still fits. An empty block has 29 characters, so a limit
    // of 100 would give 3 blocks and 87 characters.
    while (input.size() + empty.size() <= MaxTemplateFileSize)
        input += empty;
    const QString longestTag(TagTexts::MaxTagLength, u'x');
    // A plain try is used because the message is checked too, and the line after the call is
    // reached only if nothing was thrown. The test needs limits under which the blocks times the
    // longest tag exceed MaxNotificationChars.
    try {
        ApplyTemplate(input, QStringLiteral("code"), longestTag);
        ADD_FAILURE() << "a notification of " << (input.size() / empty.size()) * longestTag.size()
                      << " characters was made";
    } catch (const QuilletError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("longer than %1 characters").arg(MaxNotificationChars)))
            << e.message().toStdString();
    }

    // Exactly at the bound: made.
    const qsizetype blocks = MaxNotificationChars / longestTag.size();
    QString atBound;
    for (qsizetype i = 0; i < blocks; ++i)
        atBound += empty;
    EXPECT_EQ(ApplyTemplate(atBound, QStringLiteral("code"), longestTag).size(), MaxNotificationChars);
}

TEST(ReadTextFile, EndsEveryLineWithCrLf)
{
    QTemporaryDir dir;
    struct Case
    {
        // Also the name of the file that is written, so it has to be unique and valid as a file
        // name.
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // The last two cases expect the same text: bytes that are not valid UTF-8 are read one
    // character per byte. Their literals are split before the "e" because a hex escape would
    // otherwise take it as a further digit.
    const QList<Case> cases = {
        {"LF lines, the last without a break", "one\ntwo", "one\r\ntwo\r\n"},
        {"CR LF and a lone CR", "one\r\ntwo\rthree\r\n", "one\r\ntwo\r\nthree\r\n"},
        {"blank lines only", "\n\n  \n", "\r\n\r\n  \r\n"},
        {"empty file", "", ""},
        {"UTF-8",
         "Gr\xc3\xbc\xc3\x9f"
         "e\n",
         QStringLiteral("Gr\u00fc\u00dfe\r\n")},
        {"8-bit text that is not UTF-8",
         "Gr\xfc\xdf"
         "e\n",
         QStringLiteral("Gr\u00fc\u00dfe\r\n")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing writes out the buffered bytes; before that the reader could find the file empty
        // or cut short.
        file.close();
        EXPECT_EQ(ReadTextFile(path), c.expected) << c.name;
    }
    // No path and an absent file both count as an empty template and do not throw, unlike the
    // cases of the next test.
    EXPECT_EQ(ReadTextFile(QString()), QString());
    EXPECT_EQ(ReadTextFile(dir.filePath(QStringLiteral("absent.txt"))), QString());
}

TEST(ReadTextFile, AFileThatCannotBeReadEndsTheCommand)
{
    QTemporaryDir dir;
    // A folder under the name of the file exists but cannot be opened for reading, which sets it
    // apart from an absent file.
    const QString folderNotFile = dir.filePath(QStringLiteral("notification.txt"));
    ASSERT_TRUE(QDir().mkdir(folderNotFile));
    EXPECT_THROW(ReadTextFile(folderNotFile), QuilletError);

    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing any content; one byte past the limit is enough to
    // be refused.
    ASSERT_TRUE(file.resize(MaxTemplateFileSize + 1));
    file.close();
    EXPECT_THROW(ReadTextFile(huge), QuilletError);
}
