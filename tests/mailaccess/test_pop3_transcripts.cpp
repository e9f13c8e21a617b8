// The POP3 session byte for byte against scripted peers, on a clock the test moves: Cancel,
// time-outs, trickles and what the user is told, with no real waiting.
#include "mailaccess/Pop3Mail.h"
#include "support/FakePop3Server.h"
#include "support/ScriptedTransport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Plays scripted POP3 conversations against the mail session and checks the bytes it sends, its
// result, its wording for the user and how the connection ended. A test fills the Transcript of a
// Session first and then calls receive(), which hands the script's transport and the fake clock to
// ReceivePOP3Mail. Both sides share that clock, so a scripted wait counts towards the session's
// deadlines without real time passing. The deletion test works differently: it connects to a
// FakePop3Server and compares the mailbox left behind.
const QByteArray Greeting = "+OK ready\r\n";
const QByteArray Message1 = "Subject: one\r\nMessage-ID: <1@x>\r\n\r\nfirst\r\n";

// Adds only the status line and the closing "." line. It doubles no dots, so raw must end in a
// line break and have no line that starts with a dot.
QByteArray stuffedMessage(const QByteArray& raw)
{
    return "+OK\r\n" + raw + ".\r\n";
}

// The limits keep their defaults, which the expected waits below rely on. Host and port are
// placeholders for scripted runs, since the transport comes from the script; the deletion test
// replaces both with those of its server.
Pop3Settings settings(MailEncryption encryption = MailEncryption::None)
{
    Pop3Settings s;
    s.host = QStringLiteral("mail.example.org");
    s.port = 110;
    s.login = QStringLiteral("user");
    s.password = QStringLiteral("pass");
    s.security.encryption = encryption;
    return s;
}

// The opening every script shares: greeting, CAPA with the given lines, USER, PASS.
Transcript& opening(Transcript& t, const QByteArray& capabilities = "USER\r\nUIDL\r\n")
{
    // Each capability line must bring its own line end, because the closing "." line is appended
    // directly after it. The same transcript is returned, so callers continue the chain where the
    // login ended.
    return t.server(Greeting)
        .client("CAPA\r\n")
        .server("+OK\r\n" + capabilities + ".\r\n")
        .client("USER user\r\n")
        .server("+OK\r\n")
        .client("PASS pass\r\n")
        .server("+OK logged in\r\n");
}

// Everything one run needs, built afresh for each case so that no script position, clock time or
// received mail carries over. The list stays readable after receive() returns, which lets tests
// check what was kept when a run is cancelled.
struct Session
{
    Transcript script;
    FakeClock clock;
    std::function<bool()> cancel;
    TMailUnitList list;

    MailSessionResult receive(const Pop3Settings& s = settings())
    {
        MailSessionEnvironment environment;
        environment.makeTransport = script.factory(&clock);
        // This must be the clock the transport was made with: time spent in a scripted stall or
        // trickle is then the time the deadlines are measured against.
        environment.clock = &clock;
        // An empty function unless the test sets one before calling receive().
        environment.cancelRequested = cancel;
        return ReceivePOP3Mail(list, s, nullptr, environment);
    }
};

TEST(Pop3Transcript, TheWholeDialogueByteForByteWithUniqueIds)
{
    Session run;
    opening(run.script)
        .client("STAT\r\n")
        .server("+OK 1 52\r\n")
        .client("LIST\r\n")
        .server("+OK\r\n1 52\r\n.\r\n")
        .client("UIDL\r\n")
        .server("+OK\r\n1 00000001abc\r\n.\r\n")
        .client("LIST 1\r\n")
        .server("+OK 1 52\r\n")
        .client("RETR 1\r\n")
        .server(stuffedMessage(Message1))
        .client("QUIT\r\n")
        .server("+OK bye\r\n");
    const MailSessionResult result = run.receive();
    EXPECT_TRUE(result.done()) << result.failure.toStdString();
    // Equality catches extra commands as well as missing or reordered ones; the next two checks
    // show that the script was played to its end and that the client closed the connection.
    EXPECT_EQ(run.script.written(), run.script.expected()) << run.script.mismatch().toStdString();
    EXPECT_TRUE(run.script.finished());
    EXPECT_TRUE(run.script.closedByClient);
    ASSERT_EQ(run.list.size(), 1);
    EXPECT_EQ(run.list[0].MessageId, QStringLiteral("<1@x>"));
    // The id from the UIDL listing is kept with the message, and deletion later takes it from this
    // field to find the same message again.
    EXPECT_EQ(run.list[0].Reserved2, QStringLiteral("00000001abc"));
}

// UTF8 goes before the login where it is offered; refused, the session goes on as before.
TEST(Pop3Transcript, Utf8IsAskedForWhereOffered)
{
    for (const QByteArray& answer : {QByteArray("+OK UTF8 enabled\r\n"), QByteArray("-ERR not now\r\n")}) {
        Session run;
        // Written out instead of using opening(), because UTF8 belongs between CAPA and USER. The
        // mailbox is empty, so the session goes from LIST straight to QUIT, and the rest of the
        // script is the same for both answers.
        run.script.server(Greeting)
            .client("CAPA\r\n")
            .server("+OK\r\nUSER\r\nUTF8 USER\r\n.\r\n")
            .client("UTF8\r\n")
            .server(answer)
            .client("USER user\r\n")
            .server("+OK\r\n")
            .client("PASS pass\r\n")
            .server("+OK\r\n")
            .client("STAT\r\n")
            .server("+OK 0 0\r\n")
            .client("LIST\r\n")
            .server("+OK\r\n.\r\n")
            .client("QUIT\r\n")
            .server("+OK\r\n");
        EXPECT_TRUE(run.receive().done());
        EXPECT_EQ(run.script.written(), run.script.expected()) << run.script.mismatch().toStdString();
    }
}

// What a refused login tells the user to do, where the server says enough.
TEST(Pop3Transcript, RefusedLoginsSayWhatToDo)
{
    struct Case
    {
        const char* name;
        QByteArray capabilities;
        QByteArray refusal;
        const char* text;
    };
    // The first two hints combine the refusal with what CAPA announced: LOGIN-DELAY 900 supplies
    // the 900 seconds, and STLS in the list leads to the advice to choose it. The last case has no
    // hint and checks the cleaning of server text: the control byte 0x07 is dropped, and the byte
    // 0xff, which is not valid UTF-8, appears as U+00FF.
    const Case cases[] = {
        {"login_delay", "USER\r\nLOGIN-DELAY 900\r\n", "-ERR [LOGIN-DELAY] too soon\r\n",
         "login refused: [LOGIN-DELAY] too soon (the server allows one login every 900 seconds: try again in 900 "
         "seconds)"},
        {"needs_stls", "USER\r\nSTLS\r\n", "-ERR [AUTH] Plaintext authentication disallowed\r\n",
         "login refused: [AUTH] Plaintext authentication disallowed (the server offers STLS: choose \"STLS\" as this "
         "source's encryption)"},
        {"plain_refusal", "USER\r\n", "-ERR [AUTH] wrong \x07password\xff\r\n",
         "login refused: [AUTH] wrong password\u00ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        run.script.server(Greeting)
            .client("CAPA\r\n")
            .server("+OK\r\n" + c.capabilities + ".\r\n")
            .client("USER user\r\n")
            .server("+OK\r\n")
            .client("PASS pass\r\n")
            .server(c.refusal);
        const MailSessionResult result = run.receive();
        EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
        EXPECT_EQ(result.failure, QString::fromUtf8(c.text));
        // After a refused login the connection is dropped without a QUIT, which is why the script
        // ends at the refusal.
        EXPECT_TRUE(run.script.aborted);
    }
}

// Cancel at any speed: a message that never ends is stopped whether the server stalls, trickles
// or sends as fast as it can, and the messages before it are kept.
TEST(Pop3Transcript, CancelEndsAMessageThatNeverEnds)
{
    enum class Peer { Stalled, Trickling, Flooding };
    for (const Peer peer : {Peer::Stalled, Peer::Trickling, Peer::Flooding}) {
        SCOPED_TRACE(int(peer));
        Session run;
        Transcript& t = opening(run.script)
                            .client("STAT\r\n")
                            .server("+OK 2 100\r\n")
                            .client("LIST\r\n")
                            .server("+OK\r\n1 52\r\n2 48\r\n.\r\n")
                            .client("UIDL\r\n")
                            .server("+OK\r\n1 a\r\n2 b\r\n.\r\n")
                            .client("LIST 1\r\n")
                            .server("+OK 1 52\r\n")
                            .client("RETR 1\r\n")
                            .server(stuffedMessage(Message1))
                            .client("LIST 2\r\n")
                            .server("+OK 2 48\r\n")
                            .client("RETR 2\r\n")
                            .server("+OK\r\nSubject: endless\r\n\r\n");
        // The three peers reach the session in different ways: no data at all, one byte every 10
        // ms, and data that is there whenever it reads. Cancel therefore has to be noticed while
        // waiting and also while reading without a wait. The trickle holds 1,048,576 bytes, nearly
        // three hours at that pace, so it cannot end by itself within the time checked below.
        if (peer == Peer::Stalled)
            t.stall();
        else if (peer == Peer::Trickling)
            t.trickle(QByteArray(1 << 20, 'c'), 10);
        else
            t.endless(QByteArray(1000, 'c') + "\r\n");
        // Turns true once RETR 2 has been written, so message 1 is already complete and message 2
        // is under way.
        run.cancel = [&run] { return run.script.written().contains("RETR 2"); };
        Pop3Settings s = settings();
        // The flooding peer sends lines of 1,002 bytes and would pass this limit after about 1,046
        // of them; the result must still be Cancelled with no failure text.
        s.limits.maxMessageBytes = 1 << 20;
        const MailSessionResult result = run.receive(s);
        EXPECT_EQ(result.status, MailSessionResult::Status::Cancelled) << result.failure.toStdString();
        EXPECT_TRUE(result.failure.isEmpty());
        // The part of message 2 that arrived is not added to the list.
        ASSERT_EQ(run.list.size(), 1);
        EXPECT_EQ(run.list[0].Subject, QStringLiteral("one"));
        // The clock starts at 0 and the replies before message 2 cost no time, so this bounds the
        // whole run: one second of grace for the message to finish, plus one tick for noticing the
        // request.
        EXPECT_LE(run.clock.now, 1000 + s.limits.tickMs) << "Cancel ends it within its grace";
        EXPECT_TRUE(run.script.aborted);
    }
}

// Waits that end on the clock: silence, a reply line trickled byte by byte, a message trickled
// far slower than its size allows, and a connect that never greets.
TEST(Pop3Transcript, SlowServersEndOnTheirDeadline)
{
    struct Case
    {
        const char* name;
        std::function<void(Transcript&)> script;
        const char* text;
    };
    // The return type has to be spelled out. Without it the lambda would return a copy of the
    // transcript, and the steps chained on by the cases would be lost from the script that is run.
    auto toRetr = [](Transcript& t) -> Transcript& {
        return opening(t)
            .client("STAT\r\n")
            .server("+OK 1 3000\r\n")
            .client("LIST\r\n")
            .server("+OK\r\n1 3000\r\n.\r\n")
            .client("UIDL\r\n")
            .server("+OK\r\n1 a\r\n.\r\n")
            .client("LIST 1\r\n")
            .server("+OK 1 3000\r\n")
            .client("RETR 1\r\n");
    };
    // The trickles get past a limit on silence, since a byte keeps arriving, and must be stopped
    // by a limit on the whole item. The 12 bytes of the STAT reply at 7 seconds each would take 84
    // seconds; the 3,000 bytes of the message at 100 ms each would take 300 seconds, while the
    // session gives up after 60.
    const Case cases[] = {
        {"silent_greeting", [](Transcript& t) { t.stall(); },
         "the server sent no greeting in 30 seconds; a port that speaks TLS at once stays silent until TLS begins: "
         "if this port does, choose \"TLS on connect\" as this source's encryption"},
        {"silent_in_message", [&](Transcript& t) { toRetr(t).server("+OK\r\nSubject: half\r\n").stall(); },
         "the server did not answer in time"},
        {"trickled_reply_line", [](Transcript& t) { opening(t).client("STAT\r\n").trickle("+OK 1 3000\r\n", 7000); },
         "the server sent a reply line too slowly"},
        {"trickled_message", [&](Transcript& t) { toRetr(t).server("+OK\r\n").trickle(QByteArray(3000, 'x'), 100); },
         "the server sent a message too slowly: it had not ended after 60 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        c.script(run.script);
        const MailSessionResult result = run.receive();
        EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
        EXPECT_EQ(result.failure, QLatin1String(c.text));
    }
}

// A port that speaks TLS at once, chosen as STLS or None: a TLS record where the greeting should
// be (a handshake or an alert) ends the session at once, before the client writes anything.
TEST(Pop3Transcript, ATlsRecordInPlaceOfTheGreetingSaysToChooseTlsOnConnect)
{
    struct Case
    {
        const char* name;
        MailEncryption encryption;
        QByteArray first;
        const char* chosen;
    };
    // The lengths are given because the records contain zero bytes, at which a plain C string
    // would end. 0x16 opens a TLS handshake record and 0x15 an alert. The last case has only three
    // bytes, less than the five-byte record header, and must still be recognised.
    const Case cases[] = {
        {"stls_handshake", MailEncryption::StartTls, QByteArray("\x16\x03\x03\x00\x31\x02\x00", 7), "STLS"},
        {"stls_alert", MailEncryption::StartTls, QByteArray("\x15\x03\x01\x00\x02\x02\x46", 7), "STLS"},
        {"none_handshake", MailEncryption::None, QByteArray("\x16\x03\x01", 3), "None: send the password unencrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        // The stall keeps the connection open and silent after the record. A session that waited
        // for more would move the clock, and the check for time 0 would fail.
        run.script.server(c.first).stall();
        const MailSessionResult result = run.receive(settings(c.encryption));
        EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
        EXPECT_EQ(result.failure,
                  QStringLiteral("TLS failure: the server began TLS at once instead of greeting, so this "
                                 "port speaks TLS on connect, not \"%1\": choose \"TLS on connect\" as "
                                 "this source's encryption; the login and password were not sent")
                      .arg(QLatin1String(c.chosen)));
        // Not even CAPA may go out, which bears out the message's promise that the login and
        // password were not sent.
        EXPECT_TRUE(run.script.written().isEmpty());
        EXPECT_EQ(run.clock.now, 0) << "said at once, not after a wait";
    }
}

// A connection that drops after TLS came up is a dropped connection, not a TLS failure.
TEST(Pop3Transcript, ADropAfterTlsSaysTheServerClosed)
{
    Session run;
    // The script has no step for the handshake; tlsStarted records that TLS was begun. The
    // connection then closes inside message 1, before its "." line, and the failure must name the
    // closed connection although the session runs over TLS.
    opening(run.script)
        .client("STAT\r\n")
        .server("+OK 1 52\r\n")
        .client("LIST\r\n")
        .server("+OK\r\n1 52\r\n.\r\n")
        .client("UIDL\r\n")
        .server("+OK\r\n1 a\r\n.\r\n")
        .client("LIST 1\r\n")
        .server("+OK 1 52\r\n")
        .client("RETR 1\r\n")
        .server("+OK\r\nSubject: cut\r\n")
        .close();
    const MailSessionResult result = run.receive(settings(MailEncryption::Tls));
    EXPECT_TRUE(run.script.tlsStarted);
    EXPECT_EQ(result.failure, QStringLiteral("server closed the connection"));
}

// Refused settings never open a connection.
TEST(Pop3Transcript, IncompleteSettingsAreRefusedWithoutAConnection)
{
    Session run;
    Pop3Settings s = settings();
    s.password.clear();
    bool opened = false;
    MailSessionEnvironment environment;
    // The environment is built by hand instead of through receive(), so that the factory can
    // record any attempt to open a connection.
    environment.makeTransport = [&]() -> std::unique_ptr<MailTransport> {
        opened = true;
        return run.script.factory(&run.clock)();
    };
    EXPECT_EQ(ReceivePOP3Mail(run.list, s, nullptr, environment).status, MailSessionResult::Status::Refused);
    EXPECT_EQ(DeletePOP3Mail({{QStringLiteral("<a@x>"), QString()}}, s, environment).status,
              MailSessionResult::Status::Refused);
    // The settings are complete here; what is refused is the empty selection, so a deletion with
    // nothing to delete does not log in either.
    EXPECT_EQ(DeletePOP3Mail({}, settings(), environment).status, MailSessionResult::Status::Refused);
    EXPECT_FALSE(opened);
}

// Deleting exactly what was chosen: by unique id where the server has them (the Message-ID must
// still match), by an unshared Message-ID where it has not.
TEST(Pop3Delete, OnlyTheChosenMessagesGo)
{
    // Subjects must be a single character: "Subject: " takes 9 bytes, and the check at the end
    // reads the one byte after it to tell which message is left. An empty id leaves the Message-ID
    // line out altogether.
    auto msg = [](const char* subject, const QByteArray& id) {
        return QByteArray("Subject: ") + subject + "\r\n" + (id.isEmpty() ? QByteArray() : "Message-ID: " + id + "\r\n")
               + "\r\nx\r\n";
    };
    struct Case
    {
        const char* name;
        QByteArrayList uids; // empty: the server has no UIDL
        QList<Pop3Message> chosen;
        // One answer for each entry of chosen, in the same order.
        QList<bool> deleted;
        QByteArrayList left; // subjects left in the mailbox
    };
    // Unique ids are given by position, so u1 to u4 belong to a to d. Messages a and c share a
    // Message-ID, and b has none.
    const QList<QByteArray> mailbox = {msg("a", "<same@x>"), msg("b", ""), msg("c", "<same@x>"), msg("d", "<d@x>")};
    // With UIDL, u3 removes c and leaves a, though both carry <same@x>. In changed_since_check u1
    // is a, whose Message-ID is not <d@x>, so a stays; d stays as well, because a unique id that
    // fails is not replaced by a search for the Message-ID. The same holds for u9, which is not
    // listed. Without UIDL, <same@x> fits two messages and deletes neither, while <d@x> fits one.
    // In mixed_rows the entry that cannot be settled does not hold back the other.
    const Case cases[] = {
        {"reused_id_by_uidl",
         {"u1", "u2", "u3", "u4"},
         {{QStringLiteral("<same@x>"), QStringLiteral("u3")}},
         {true},
         {"a", "b", "d"}},
        {"missing_id_by_uidl", {"u1", "u2", "u3", "u4"}, {{QString(), QStringLiteral("u2")}}, {true}, {"a", "c", "d"}},
        {"changed_since_check",
         {"u1", "u2", "u3", "u4"},
         {{QStringLiteral("<d@x>"), QStringLiteral("u1")}},
         {false},
         {"a", "b", "c", "d"}},
        {"gone_since_check",
         {"u1", "u2", "u3", "u4"},
         {{QStringLiteral("<d@x>"), QStringLiteral("u9")}},
         {false},
         {"a", "b", "c", "d"}},
        {"reused_id_without_uidl",
         {},
         {{QStringLiteral("<same@x>"), QStringLiteral("u3")}},
         {false},
         {"a", "b", "c", "d"}},
        {"unique_id_without_uidl", {}, {{QStringLiteral("<d@x>"), QString()}}, {true}, {"a", "b", "c"}},
        {"mixed_rows",
         {"u1", "u2", "u3", "u4"},
         {{QStringLiteral("<same@x>"), QString()}, {QStringLiteral("<d@x>"), QStringLiteral("u4")}},
         {false, true},
         {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // Announcing PIPELINING lets the client send commands without waiting for each reply; the
        // messages deleted must be the same either way.
        for (const bool pipelined : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pipelined ? " pipelined" : ""));
            FakePop3Server server(mailbox);
            QByteArrayList capabilities = {"USER", "TOP"};
            if (!c.uids.isEmpty()) {
                server.setUniqueIds(c.uids);
                capabilities << "UIDL";
            }
            if (pipelined)
                capabilities << "PIPELINING";
            server.setCapabilities(capabilities);
            Pop3Settings s = settings();
            s.host = server.host();
            s.port = server.port();
            const MailSessionResult result = DeletePOP3Mail(c.chosen, s);
            // A session counts as done even when a chosen message stayed, so success alone does
            // not mean that everything was deleted; the deleted list has to be read too.
            ASSERT_TRUE(result.done()) << result.failure.toStdString();
            EXPECT_EQ(result.deleted, c.deleted);
            // Every message that was not deleted comes with one explanation for the user.
            EXPECT_EQ(result.stayed.size(), c.deleted.count(false));
            QByteArrayList left;
            for (const QByteArray& raw : server.messages())
                left << raw.mid(9, 1);
            EXPECT_EQ(left, c.left);
        }
    }
}

} // namespace
