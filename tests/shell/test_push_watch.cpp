// Push while Quillet runs: a watch per IMAP source on a real dovecot tells of an arrival, goes
// on when asked to watch the same again, and ends when the source is no longer watched.
#include "shell/PushWatch.h"
#include "support/DovecotServer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(PushWatch, TellsOfArrivalsAndStopsWhenNoLongerWatched)
{
    DovecotServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    PushWatch push;
    QSignalSpy arrived(&push, &PushWatch::arrived);
    QSignalSpy ended(&push, &PushWatch::ended);
    const WatchedFolder inbox{QStringLiteral("src1"), server.imapSettings(server.imapTlsPort())};
    push.watch({inbox});
    // The first message may land before the watch idles; then a later one is told.
    for (int i = 0; i < 20 && arrived.isEmpty(); ++i) {
        server.addMessage("Subject: new\n\nbody\n");
        arrived.wait(2000);
    }
    ASSERT_FALSE(arrived.isEmpty()) << server.log().toStdString();
    EXPECT_EQ(arrived.first().value(0).toString(), QStringLiteral("src1"));

    push.watch({inbox}); // the same folder: the running watch goes on
    EXPECT_EQ(push.watching(), QStringList{QStringLiteral("src1")});
    push.watch({});
    EXPECT_TRUE(push.watching().isEmpty());
    EXPECT_TRUE(ended.isEmpty());
}

// A refused login ends the watch for good, with the reason, and nothing is retried.
TEST(PushWatch, ARefusedLoginEndsTheWatch)
{
    DovecotServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    PushWatch push;
    QSignalSpy ended(&push, &PushWatch::ended);
    WatchedFolder wrong{QStringLiteral("src2"), server.imapSettings(server.imapTlsPort())};
    wrong.settings.password = QStringLiteral("not it");
    push.watch({wrong});
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(ended.first().value(0).toString(), QStringLiteral("src2"));
    EXPECT_TRUE(ended.first().value(1).toString().startsWith(QLatin1String("login refused")));
}

} // namespace
