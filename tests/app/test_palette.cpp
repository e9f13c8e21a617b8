// Every colour of the windows is written once, in the widget kit's palette: a colour written
// anywhere else drifts from its twins the first time one of them is changed.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString PaletteFile = QStringLiteral("src/widgetkit/Palette.h");

// "#RRGGBB" in a text and QColor's numeric forms; "#include" and ids such as "#panTop" are not
// colours.
QStringList coloursWritten(const QString& text)
{
    static const QRegularExpression colour(R"((#[0-9A-Fa-f]{6}\b|QColor\s*(\w+\s*)?[({]\s*(0x[0-9A-Fa-f]+|\d+)\s*,|qRgb\s*\())");
    QStringList found;
    for (auto it = colour.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

TEST(Palette, NoColourIsWrittenOutsideThePalette)
{
    const QDir root(QUILLET_SOURCE_DIR);
    QStringList found;
    QDirIterator it(root.filePath("src"), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = root.relativeFilePath(it.next());
        if (file == PaletteFile)
            continue;
        QFile source(root.filePath(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Text)) << file.toStdString();
        const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            for (const QString& colour : coloursWritten(lines[i]))
                found << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(colour);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The reader itself: the forms of a written colour are found, ids and hashes are not.
TEST(Palette, WrittenColoursAreRecognised)
{
    const struct
    {
        const char* line;
        int colours;
    } cases[] = {
        {R"(setStyleSheet("QDialog { background: #E7EEF8; border: 1px solid #2d69ac; }"))", 2},
        {"label->fill(QColor(0xE4, 0xE4, 0xE4));", 1},
        {"QColor HeaderColor{238, 255, 255};", 1},
        {"pal.setColor(QPalette::Window, qRgb(1, 2, 3));", 1},
        {R"(setStyleSheet(QStringLiteral("#panTopTitle { color: %1; }").arg(Palette::Link));)", 0},
        {"#include \"widgetkit/Palette.h\"", 0},
        {"QColor(Palette::Cream)", 0},
        {"const QByteArray hash = \"#1234567890\";", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coloursWritten(QString::fromUtf8(c.line)).size(), c.colours) << c.line;
}
