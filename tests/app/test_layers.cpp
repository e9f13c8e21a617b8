// The layers of src/ point one way: platform <- records <- widgetkit <- screens, mailaccess <-
// incoming, settings <- shell <- app. The widget kit is all widgets; screens (the contracts that
// incoming and settings use) stands beside mailaccess. A layer's logic never includes a widget
// header, a ui/ header or the widget kit. The build refuses most wrong arrows by its
// include folders; this reads every include, so it also catches the ones a relative path or the
// folder of the including file would let through.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Layers of one rank never include each other.
const QHash<QString, int> kRank = {
    {"platform", 0}, {"records", 1},  {"widgetkit", 2}, {"screens", 3}, {"mailaccess", 3},
    {"incoming", 4}, {"settings", 4}, {"shell", 5},     {"app", 6},
};

// Layers that are widgets through and through, with no ui/ folder.
const QStringList kWidgetLayers = {"widgetkit"};

struct Place
{
    QString layer; // empty: outside every layer
    bool ui = false;
};

// root/src/<layer>/[ui/]..., root/app/...
Place placeOf(const QString& relative)
{
    const QStringList parts = relative.split('/');
    if (parts.size() >= 2 && parts[0] == "app")
        return {"app", true};
    if (parts.size() >= 3 && parts[0] == "src" && kRank.contains(parts[1]))
        return {parts[1], kWidgetLayers.contains(parts[1]) || (parts.size() >= 4 && parts[2] == "ui")};
    return {};
}

// The include's target as a path under root, or empty when it leaves the project (a library).
QString resolve(const QDir& root, const QString& includer, const QString& name)
{
    const QString beside = QFileInfo(root.filePath(includer)).dir().filePath(name);
    if (QFileInfo::exists(beside))
        return QDir::cleanPath(root.relativeFilePath(beside));
    const QString layer = name.section('/', 0, 0);
    if (kRank.contains(layer) && layer != "app")
        return "src/" + name;
    return {};
}

QStringList violations(const QString& rootPath, const QString& widgetHeaders)
{
    static const QRegularExpression include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const QDir root(rootPath);
    const QDir widgets(widgetHeaders);
    QStringList found;
    for (const QString& top : {QStringLiteral("src"), QStringLiteral("app")}) {
        QDirIterator it(root.filePath(top), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = root.relativeFilePath(it.next());
            const Place from = placeOf(file);
            if (from.layer.isEmpty())
                continue;
            QFile source(root.filePath(file));
            if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
                found << file + ": unreadable";
                continue;
            }
            int lineNumber = 0;
            while (!source.atEnd()) {
                const QString line = QString::fromUtf8(source.readLine());
                ++lineNumber;
                const auto m = include.match(line);
                if (!m.hasMatch())
                    continue;
                const QString name = m.captured(2);
                const QString where = QStringLiteral("%1:%2: %3").arg(file).arg(lineNumber).arg(name);
                const bool widgetHeader =
                    name.startsWith("QtWidgets/") || (m.captured(1) == "<" && widgets.exists(name));
                if (widgetHeader && !from.ui) {
                    found << where + " (widgets outside ui/)";
                    continue;
                }
                if (m.captured(1) == "<")
                    continue;
                const Place to = placeOf(resolve(root, file, name));
                if (to.layer.isEmpty() || (to.layer == from.layer && to.ui == from.ui))
                    continue;
                if (to.ui && !from.ui)
                    found << where + " (logic includes widgets)";
                else if (to.layer != from.layer && kRank[to.layer] >= kRank[from.layer])
                    found << where + QStringLiteral(" (%1 may not use %2)").arg(from.layer, to.layer);
            }
        }
    }
    return found;
}

TEST(Layers, EveryIncludeOfTheSourcesPointsDown)
{
    const QStringList found = violations(QUILLET_SOURCE_DIR, QUILLET_QT_WIDGETS_HEADERS);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The check itself, on a planted tree: each wrong arrow is reported, the right ones are not.
TEST(Layers, PlantedIncludesAreJudgedByTheOrder)
{
    struct Case
    {
        const char* file;
        const char* include;
        bool wrong;
    };
    const Case cases[] = {
        {"src/records/Store.cpp", "\"shell/Commands.h\"", true},
        {"src/records/Store.cpp", "\"../shell/Commands.h\"", true},
        {"src/records/Store.cpp", "\"platform/AppPaths.h\"", false},
        {"src/platform/Paths.cpp", "\"records/Store.h\"", true},
        {"src/incoming/Check.cpp", "\"settings/Tag.h\"", true},
        {"src/settings/Tag.cpp", "\"incoming/Check.h\"", true},
        {"src/mailaccess/Pop3.cpp", "\"screens/Screen.h\"", true},
        {"src/incoming/Check.cpp", "\"screens/Screen.h\"", false},
        {"src/incoming/Check.cpp", "\"incoming/ui/View.h\"", true},
        {"src/incoming/Check.cpp", "\"ui/View.h\"", true},
        {"src/incoming/Check.cpp", "<QWidget>", true},
        {"src/incoming/Check.cpp", "<QtWidgets/QDialog>", true},
        {"src/incoming/Check.cpp", "<QString>", false},
        {"src/incoming/ui/View.cpp", "<QWidget>", false},
        {"src/incoming/ui/View.cpp", "\"widgetkit/ListRows.h\"", false},
        {"src/incoming/Check.cpp", "\"widgetkit/ListRows.h\"", true},
        {"src/widgetkit/ListRows.cpp", "<QWidget>", false},
        {"src/widgetkit/ListRows.cpp", "\"records/RecordLine.h\"", false},
        {"src/widgetkit/ListRows.cpp", "\"screens/Screen.h\"", true},
        {"src/widgetkit/ListRows.cpp", "\"settings/ui/View.h\"", true},
        {"src/incoming/ui/View.cpp", "\"shell/ui/TformMain.h\"", true},
        {"src/shell/ui/TformMain.cpp", "\"incoming/ui/View.h\"", false},
        {"app/main.cpp", "\"shell/ui/TformMain.h\"", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const char* existing : {"src/shell/Commands.h", "src/incoming/ui/View.h"}) {
            QDir().mkpath(QFileInfo(root.filePath(existing)).path());
            QFile(root.filePath(existing)).open(QIODevice::WriteOnly);
        }
        QDir().mkpath(QFileInfo(root.filePath(c.file)).path());
        QFile planted(root.filePath(c.file));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(QByteArray("// planted\n#include ") + c.include + "\n");
        planted.close();

        const QStringList found = violations(root.path(), QUILLET_QT_WIDGETS_HEADERS);
        EXPECT_EQ(found.size(), c.wrong ? 1 : 0)
            << c.file << " " << c.include << ": " << found.join(", ").toStdString();
    }
}

} // namespace
