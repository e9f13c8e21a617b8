// The demo's set-up, run headless: the sample mailbox on its private server sorts into all three
// categories by the demo's tag, tag history and secure list, and nothing is left behind.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(Demo, SampleMailSortsIntoAllThreeCategoriesAndTheSetUpCleansUp)
{
    QProcess demo;
    // The first line out is the store folder, so the test can see it removed afterwards.
    demo.start(QStringLiteral(QUILLET_SOURCE_DIR "/scripts/demo-setup"),
               {"--", "sh", "-c", "echo \"$QUILLET_DEMO_STORES\"; exec \"$@\"", "sh",
                QStringLiteral(QUILLET_BUILD_DIR "/app/quillet-check"), "--json", "--folder", "{stores}", "--ca-file",
                "{ca}"});
    ASSERT_TRUE(demo.waitForFinished(120000)) << demo.errorString().toStdString();
    const QByteArray err = demo.readAllStandardError();
    ASSERT_EQ(demo.exitCode(), 0) << err.toStdString();

    QList<QByteArray> lines = demo.readAllStandardOutput().split('\n');
    const QString stores = QString::fromUtf8(lines.takeFirst());
    EXPECT_TRUE(stores.endsWith("/data/quillet")) << stores.toStdString();
    EXPECT_FALSE(QDir(stores).exists()) << "the temporary folder is removed";

    QMap<QString, QJsonObject> bySubject;
    QMap<QString, int> counts;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QJsonObject m = QJsonDocument::fromJson(line).object();
        bySubject[m["subject"].toString()] = m;
        ++counts[m["category"].toString()];
    }
    EXPECT_EQ(counts, (QMap<QString, int>{{"clean", 4}, {"listed", 6}, {"spam", 9}}));

    const struct
    {
        const char* subject;
        const char* category;
        const char* why;
    } cases[] = {
        {"Coffee next week?", "clean", "the tag in the body"},
        {"お元気ですか — violet heron", "clean", "the tag in a non-ASCII subject"},
        {"Photos from Sunday", "listed", "a sender on the secure list"},
        {"Dîner chez nous samedi ?", "listed", "a secure sender writing Latin-1"},
        {"Re: the bike", "listed", "an earlier tag in the body"},
        {"CONGRATULATIONS!!! You have WON $1,500,000", "spam", "none of these"},
        {"Overdue invoice #88231", "spam", "none of these, with an attachment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(bySubject.contains(QString::fromUtf8(c.subject))) << c.subject;
        EXPECT_EQ(bySubject[QString::fromUtf8(c.subject)]["category"].toString(), c.category);
    }
    // A message with attachments still shows its text.
    EXPECT_TRUE(bySubject["Quarterly figures"]["body"].toString().contains("figures for the quarter"));
    EXPECT_EQ(bySubject[QString::fromUtf8("Dîner chez nous samedi ?")]["from_name"].toString(),
              QString::fromUtf8("Inès Moreau"));
    EXPECT_TRUE(bySubject[QString::fromUtf8("Dîner chez nous samedi ?")]["body"].toString().contains(
        QString::fromUtf8("À samedi !")));
}

} // namespace
