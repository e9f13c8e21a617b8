// Push for IMAP: the idling connection on a scripted peer and a moved clock, the watch's growing
// pauses, and a real dovecot telling of a message as it arrives.
#include "mailaccess/ImapIdle.h"
#include "support/DovecotServer.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

ImapSettings settings()
{
    ImapSettings s;
    s.host = QStringLiteral("mail.example.org");
    s.port = 143;
    s.login = QStringLiteral("user");
    s.password = QStringLiteral("pass");
    s.security.encryption = MailEncryption::None;
    return s;
}

Transcript& loggedIn(Transcript& t, const QByteArray& capabilities = "IMAP4rev1 IDLE")
{
    return t.server("* OK ready\r\n")
        .client("Q1 CAPABILITY\r\n")
        .server("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nQ1 OK\r\n")
        .client("Q2 LOGIN \"user\" \"pass\"\r\n")
        .server("Q2 OK [CAPABILITY " + capabilities + "] in\r\n");
}

// A new message while idling is told at once; the IDLE is renewed before the server's limit;
// a drop ends the connection as Dropped, after it idled.
TEST(ImapIdle, TellsOfArrivalsAndRenewsTheIdle)
{
    Transcript t;
    FakeClock clock;
    loggedIn(t)
        .client("Q3 EXAMINE \"INBOX\"\r\n")
        .server("* 2 EXISTS\r\n* OK [UIDNEXT 10] next\r\nQ3 OK\r\n")
        .client("Q4 IDLE\r\n")
        .server("+ idling\r\n* 1 EXPUNGE\r\n* 3 EXISTS\r\n")
        .client("DONE\r\n")
        .server("Q4 OK\r\n")
        .client("Q5 IDLE\r\n")
        .server("+ idling\r\n")
        .close();
    MailSessionEnvironment environment;
    environment.makeTransport = t.factory(&clock);
    environment.clock = &clock;
    int arrivals = 0;
    quint32 uidNext = 0;
    ImapIdleTiming timing;
    const ImapIdleEnd end = IdleOnImapFolder(
        settings(), environment, [&] { ++arrivals; }, timing, &uidNext);
    EXPECT_EQ(end.kind, ImapIdleEnd::Kind::Dropped) << end.why.toStdString();
    EXPECT_TRUE(end.idled);
    EXPECT_EQ(arrivals, 1); // 2 - 1 + 2 = 3: two more than it held after the expunge
    EXPECT_EQ(uidNext, 12u);
    EXPECT_EQ(t.written(), t.expected()) << t.mismatch().toStdString();
    EXPECT_GE(clock.now, timing.renewMs);
}

// Reconnecting: a folder whose UIDNEXT grew meanwhile is told of once.
TEST(ImapIdle, AMessageThatCameWhileAwayIsToldOnReconnect)
{
    Transcript t;
    FakeClock clock;
    loggedIn(t).client("Q3 EXAMINE \"INBOX\"\r\n").server("* 2 EXISTS\r\n* OK [UIDNEXT 14] next\r\nQ3 OK\r\n").close();
    MailSessionEnvironment environment;
    environment.makeTransport = t.factory(&clock);
    environment.clock = &clock;
    int arrivals = 0;
    quint32 uidNext = 12;
    IdleOnImapFolder(
        settings(), environment, [&] { ++arrivals; }, {}, &uidNext);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(uidNext, 14u);
}

// Drops in a row wait longer each time; a server without IDLE ends the watch (the schedule
// polls it); a refused login too, since trying again changes nothing.
TEST(ImapIdle, TheWatchPausesLongerAfterEachDropAndStopsWhereIdleCannotWork)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "login refused" : "no IDLE");
        std::vector<std::unique_ptr<Transcript>> scripts;
        for (int i = 0; i < 3; ++i) {
            scripts.push_back(std::make_unique<Transcript>());
            scripts.back()->close();
        }
        scripts.push_back(std::make_unique<Transcript>());
        if (refused) {
            scripts.back()
                ->server("* OK [CAPABILITY IMAP4rev1 IDLE] ready\r\n")
                .client("Q1 LOGIN \"user\" \"pass\"\r\n")
                .server("Q1 NO [AUTHENTICATIONFAILED] no\r\n");
        } else {
            loggedIn(*scripts.back(), "IMAP4rev1").client("Q3 LOGOUT\r\n").server("Q3 OK\r\n");
        }
        FakeClock clock;
        size_t next = 0;
        MailSessionEnvironment environment;
        environment.makeTransport = [&] { return scripts[std::min(next++, scripts.size() - 1)]->factory(&clock)(); };
        environment.clock = &clock;
        QList<int> pauses;
        ImapIdleTiming timing;
        timing.firstPauseMs = 5000;
        timing.longestPauseMs = 12000;
        const ImapIdleEnd end = WatchImapFolder(
            settings(), environment, [] {},
            [&](int ms) {
                pauses << ms;
                return true;
            },
            timing);
        EXPECT_EQ(end.kind, refused ? ImapIdleEnd::Kind::Refused : ImapIdleEnd::Kind::NoIdle) << end.why.toStdString();
        EXPECT_EQ(pauses, (QList<int>{5000, 10000, 12000}));
    }
}

// dovecot tells an idling client of a message delivered meanwhile; the watch runs on a thread of
// its own, as in the program.
TEST(ImapIdleDovecot, AMessageDeliveredWhileIdlingIsTold)
{
    DovecotServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    server.addMessage("Subject: old\n\nx\n");

    std::mutex mutex;
    std::condition_variable changed;
    int arrivals = 0;
    std::atomic<bool> stop = false;
    ImapIdleEnd end;
    std::thread watcher([&] {
        MailSessionEnvironment environment;
        environment.cancelRequested = [&] { return stop.load(); };
        end = WatchImapFolder(
            server.imapSettings(server.imapTlsPort()), environment,
            [&] {
                std::lock_guard lock(mutex);
                ++arrivals;
                changed.notify_all();
            },
            [&](int) { return !stop.load(); });
    });
    // Delivered until told: the first may land before the watcher idles (then the second is told).
    std::unique_lock lock(mutex);
    for (int i = 0; i < 20 && arrivals == 0; ++i) {
        lock.unlock();
        server.addMessage("Subject: new\n\ny\n");
        lock.lock();
        changed.wait_for(lock, std::chrono::seconds(3), [&] { return arrivals > 0; });
    }
    lock.unlock();
    stop = true;
    watcher.join();
    EXPECT_GE(arrivals, 1) << server.log().toStdString();
    EXPECT_EQ(end.kind, ImapIdleEnd::Kind::Stopped) << end.why.toStdString();
}

} // namespace
