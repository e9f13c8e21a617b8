// The IMAP session byte for byte against scripted peers, on a clock the test moves: the check,
// the login choices, the faults a real server rarely makes, Cancel, deletion and the Junk move.
#include "mailaccess/ImapMail.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

namespace {

const QByteArray Message5 = "Subject: five\r\nMessage-ID: <5@x>\r\n\r\nfirst\r\n";
const QByteArray Message8 = "Subject: eight\r\n\r\nsecond\r\n";
// What a deletion or a move goes by when it picks its commands; the cases below leave some of
// these out to force another way.
const QByteArray AllCapabilities = "IMAP4rev1 UIDPLUS MOVE SPECIAL-USE";

// The password holds a quote, so each LOGIN in the scripts also shows that quoting works. Without
// encryption by default, the scripts need no STARTTLS step.
ImapSettings settings(MailEncryption encryption = MailEncryption::None)
{
    ImapSettings s;
    s.host = QStringLiteral("mail.example.org");
    s.port = 143;
    s.login = QStringLiteral("user");
    s.password = QStringLiteral("pa\"ss");
    s.security.encryption = encryption;
    return s;
}

// The literal's size is counted from raw, so it fits whatever message is given. Sequence number
// and UID are passed separately because an EXPUNGE shifts the first and not the second.
QByteArray fetched(int sequence, int uid, const QByteArray& raw)
{
    return "* " + QByteArray::number(sequence) + " FETCH (UID " + QByteArray::number(uid) + " BODY[] {"
           + QByteArray::number(raw.size()) + "}\r\n" + raw + ")\r\n";
}

// Greeting and LOGIN; the login's completion carries the capabilities after login.
Transcript& opening(Transcript& t, const QByteArray& capabilities = AllCapabilities)
{
    // The greeting already names the capabilities, so the client need not ask and LOGIN is Q1. The
    // commands that follow count on from Q2, which is why a step added here would shift the tags
    // in all scripts built on it.
    return t.server("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n")
        .client("Q1 LOGIN \"user\" \"pa\\\"ss\"\r\n")
        .server("Q1 OK [CAPABILITY " + capabilities + "] in\r\n");
}

// Leads up to the point where UID 5 and UID 8 have both been asked for; the caller scripts the
// answers to Q4 and Q5. Both commands stand in one client step, so the second does not wait for
// the first. The sizes come with their items in either order, which the session has to accept.
Transcript& examined(Transcript& t)
{
    return opening(t)
        .client("Q2 EXAMINE \"INBOX\"\r\n")
        .server("* 2 EXISTS\r\n* OK [UIDVALIDITY 77] ok\r\nQ2 OK [READ-ONLY] done\r\n")
        .client("Q3 UID FETCH 1:* (UID RFC822.SIZE)\r\n")
        .server("* 1 FETCH (UID 5 RFC822.SIZE 46)\r\n* 2 FETCH (RFC822.SIZE 28 UID 8)\r\nQ3 OK\r\n")
        .client("Q4 UID FETCH 5 (BODY.PEEK[])\r\nQ5 UID FETCH 8 (BODY.PEEK[])\r\n");
}

// One run against one scripted peer. The environment points at the clock held here, so the Session
// must outlive the call that uses it.
struct Session
{
    Transcript script;
    FakeClock clock;
    std::function<bool()> cancel;
    TMailUnitList list;

    // Copies cancel as it is now, so a test sets it before it starts the run.
    MailSessionEnvironment environment()
    {
        MailSessionEnvironment e;
        e.makeTransport = script.factory(&clock);
        e.clock = &clock;
        e.cancelRequested = cancel;
        return e;
    }
    // The list stays in the Session, so messages read before a fault or a Cancel can still be
    // looked at afterwards.
    MailSessionResult receive(const ImapSettings& s = settings())
    {
        return ReceiveIMAPMail(list, s, nullptr, environment());
    }
};

// Equal bytes show that the client said just what was scripted; finished() is asked as well, so
// that a script left part way does not pass.
void expectWholeScript(const Session& run)
{
    EXPECT_EQ(run.script.written(), run.script.expected()) << run.script.mismatch().toStdString();
    EXPECT_TRUE(run.script.finished());
}

// Read only and peeking, so nothing is marked read; flags and EXPUNGE from another client in
// the middle change nothing, since messages are known by UID.
TEST(ImapTranscript, TheWholeCheckByteForByte)
{
    Session run;
    // After the EXPUNGE of sequence 1, UID 8 moves up from sequence 2 to 1 and is sent as such. A
    // session that went by sequence numbers would mix it up with UID 5.
    examined(run.script)
        .server(fetched(1, 5, Message5) + "* 1 FETCH (FLAGS (\\Seen))\r\n* 1 EXPUNGE\r\nQ4 OK\r\n")
        .server(fetched(1, 8, Message8) + fetched(1, 5, Message5) + "Q5 OK\r\n") // an old one again: ignored
        .client("Q6 LOGOUT\r\n")
        .server("* BYE bye\r\nQ6 OK\r\n");
    const MailSessionResult result = run.receive();
    EXPECT_TRUE(result.done()) << result.failure.toStdString();
    expectWholeScript(run);
    EXPECT_TRUE(run.script.closedByClient);
    ASSERT_EQ(run.list.size(), 2);
    EXPECT_EQ(run.list[0].MessageId, QStringLiteral("<5@x>"));
    // The key is made of the folder's UIDVALIDITY, 77 from the answer to EXAMINE, and the
    // message's UID.
    EXPECT_EQ(run.list[0].Reserved2, QStringLiteral("imap:77:5"));
    EXPECT_EQ(run.list[1].Subject, QStringLiteral("eight"));
    EXPECT_EQ(run.list[1].Reserved2, QStringLiteral("imap:77:8"));
    EXPECT_TRUE(result.skipped.isEmpty());
}

// What each fault ends as: the messages before it stay read, and the user is told why.
TEST(ImapTranscript, FaultsEndTheCheckWithTheirReason)
{
    const struct
    {
        const char* name;
        std::function<void(Transcript&)> script;
        MailSessionResult::Status status;
        const char* says; // in the failure, or in the skipped messages when done
        int messages;
    } cases[] = {
        {"a literal announced larger than sent",
         [](Transcript& t) { examined(t).server("* 1 FETCH (UID 5 BODY[] {900}\r\nshort").stall(); },
         MailSessionResult::Status::Failed, "did not answer in time", 0},
        {"BYE in the middle",
         [](Transcript& t) { examined(t).server(fetched(1, 5, Message5) + "Q4 OK\r\n* BYE going down\r\n"); },
         MailSessionResult::Status::Failed, "the server ended the session: going down", 1},
        {"a line without end", [](Transcript& t) { examined(t).endless("xxxxxxxx"); },
         MailSessionResult::Status::Failed, "not an IMAP response (a line longer than", 0},
        {"the message removed meanwhile, another refused",
         [](Transcript& t) {
             // Q4 ends well without a FETCH, so UID 5 was there when listed and is gone now. The
             // NO to Q5 concerns UID 8 alone. Neither ends the session: both are skipped and it
             // goes on to LOGOUT.
             examined(t).server("Q4 OK\r\nQ5 NO [SERVERBUG] broken\r\n").client("Q6 LOGOUT\r\n").server("Q6 OK\r\n");
         },
         MailSessionResult::Status::Done, "removed from the server during the check", 0},
        {"a message the server sends as something else",
         [](Transcript& t) {
             // The body of UID 5 comes as a list where a string belongs. Only that message is
             // skipped; UID 8 is still read, which makes one message and one skipped.
             examined(t)
                 .server("* 1 FETCH (UID 5 BODY[] (oops))\r\nQ4 OK\r\n" + fetched(2, 8, Message8) + "Q5 OK\r\n")
                 .client("Q6 LOGOUT\r\n")
                 .server("Q6 OK\r\n");
         },
         MailSessionResult::Status::Done, "the server sent no content for it", 1},
        {"NO on EXAMINE",
         [](Transcript& t) {
             // Without an open folder there is nothing to check, so this NO ends the check as
             // failed and its text becomes part of the reason.
             opening(t).client("Q2 EXAMINE \"INBOX\"\r\n").server("Q2 NO [NONEXISTENT] no such folder\r\n");
         },
         MailSessionResult::Status::Failed, "cannot open the folder \"INBOX\": no such folder", 0},
        {"a server that answers an unasked command",
         [](Transcript& t) { opening(t).client("Q2 EXAMINE \"INBOX\"\r\n").server("Q9 OK\r\n"); },
         MailSessionResult::Status::Failed, "answered a command that was not asked", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        c.script(run.script);
        ImapSettings s = settings();
        // Low enough that the line without end is refused after about 1000 bytes.
        s.limits.maxLineBytes = 1000;
        const MailSessionResult result = run.receive(s);
        EXPECT_EQ(result.status, c.status) << result.failure.toStdString();
        // A session that is done gives its reasons message by message in skipped; one that failed
        // gives a single reason in failure.
        const QString told = result.done() ? result.skipped.join(QLatin1Char('\n')) : result.failure;
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << told.toStdString();
        EXPECT_EQ(run.list.size(), c.messages);
        // Only a session that is done has played its script to the LOGOUT; a failed one breaks off
        // where the fault came.
        if (result.done()) {
            // The script lists two messages, and each must be either read or named as skipped:
            // with 1 read, 2 - 1 = 1 remains, with none read, 2.
            EXPECT_EQ(result.skipped.size(), 2 - c.messages);
            expectWholeScript(run);
        }
    }
}

// The login goes out only the way the settings allow, and in a form the server takes.
TEST(ImapTranscript, LoginChoices)
{
    // SASL PLAIN puts a NUL before the login and another before the password: 1 + 4 + 1 + 5 = 11
    // bytes. The length is given because the first NUL would otherwise end the string at once.
    const QByteArray plain = QByteArray("\0user\0pa\"ss", 11).toBase64();
    const struct
    {
        const char* name;
        ImapSettings settings;
        std::function<void(Transcript&)> script;
        const char* failure; // empty: logged in
    } cases[] = {
        {"LOGIN disabled: AUTHENTICATE PLAIN with an initial response", settings(),
         [&](Transcript& t) {
             // SASL-IR lets the credentials go in the same line as the command. The OK names no
             // capabilities, so the client asks for them again, as they may differ after login.
             t.server("* OK [CAPABILITY IMAP4rev1 LOGINDISABLED AUTH=PLAIN SASL-IR] hi\r\n")
                 .client("Q1 AUTHENTICATE PLAIN " + plain + "\r\n")
                 .server("Q1 OK done\r\n")
                 .client("Q2 CAPABILITY\r\n")
                 .server("* CAPABILITY IMAP4rev1\r\nQ2 OK\r\n");
         },
         ""},
        {"LOGIN disabled: AUTHENTICATE PLAIN after the server's go-ahead", settings(),
         [&](Transcript& t) {
             // Without SASL-IR the credentials wait for the server's go-ahead and then go out as a
             // line without a tag. The bracketed code of the NO is left out of the reason shown.
             t.server("* OK [CAPABILITY IMAP4rev1 LOGINDISABLED AUTH=PLAIN] hi\r\n")
                 .client("Q1 AUTHENTICATE PLAIN\r\n")
                 .server("+ \r\n")
                 .client(plain + "\r\n")
                 .server("Q1 NO [AUTHENTICATIONFAILED] wrong\r\n");
         },
         "login refused: wrong"},
        {"LOGIN disabled and nothing else offered", settings(),
         [](Transcript& t) { t.server("* OK [CAPABILITY IMAP4rev1 LOGINDISABLED] hi\r\n"); },
         "accepts no login that this program can send"},
        {"STARTTLS asked for, not offered by a distant server", settings(MailEncryption::StartTls),
         [](Transcript& t) {
             // Makes the peer count as distant. The script expects nothing after the answer to
             // CAPABILITY, so the client has to stop there and not send LOGIN.
             t.loopback = false;
             t.server("* OK hi\r\n")
                 .client("Q1 CAPABILITY\r\n")
                 .server("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nQ1 OK\r\n");
         },
         "does not offer STARTTLS"},
        {"STARTTLS, and capabilities asked again over TLS", settings(MailEncryption::StartTls),
         [](Transcript& t) {
             // What the greeting said before TLS no longer counts: it had LOGINDISABLED, the
             // answer to Q2 has not, and so LOGIN may go out as Q3. Keeping the old capabilities
             // would choose the wrong login here.
             t.server("* OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] hi\r\n")
                 .client("Q1 STARTTLS\r\n")
                 .server("Q1 OK go\r\n")
                 .client("Q2 CAPABILITY\r\n")
                 .server("* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\nQ2 OK\r\n")
                 .client("Q3 LOGIN \"user\" \"pa\\\"ss\"\r\n")
                 .server("Q3 OK [CAPABILITY IMAP4rev1] in\r\n");
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        c.script(run.script);
        // Refused once logged in: the login is all this case is about.
        run.script.client(QByteArray()).close();
        const MailSessionResult result = run.receive(c.settings);
        // Even a good login ends in a failure here, since the peer closes right after it; the
        // reason must only not be about the login.
        if (QByteArray(c.failure).isEmpty()) {
            EXPECT_FALSE(result.failure.contains(QLatin1String("login"))) << result.failure.toStdString();
        } else {
            EXPECT_TRUE(result.failure.contains(QLatin1String(c.failure))) << result.failure.toStdString();
        }
        // Only the beginning is compared, because a client that got in may already have written
        // its next command before it notices the close.
        EXPECT_EQ(run.script.written().left(run.script.expected().size()), run.script.expected())
            << run.script.mismatch().toStdString();
        // If TLS never started, no LOGIN with a quoted name may have been written, whatever the
        // reason for the failure was.
        if (c.settings.security.encryption == MailEncryption::StartTls && !run.script.tlsStarted) {
            EXPECT_FALSE(run.script.written().contains("LOGIN \"")) << "the password went out in the clear";
        }
    }
}

// Cancel ends a message that never ends: at once when it is dropped anyway, within the grace
// otherwise; the message before it is kept.
TEST(ImapTranscript, CancelEndsAMessageThatNeverEnds)
{
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "a literal over the limit" : "a literal within the limit");
        Session run;
        // Counts the questions instead of the time, so the run is the same each time: the first
        // three are answered no, and from the fourth on Cancel is asked for.
        int asks = 0;
        run.cancel = [&asks] { return ++asks > 3; };
        examined(run.script)
            .server(fetched(1, 5, Message5) + "Q4 OK\r\n* 2 FETCH (UID 8 BODY[] {" + (dropped ? "5000" : "900")
                    + "}\r\n")
            .endless("spam spam ");
        ImapSettings s = settings();
        // Lies between the two announced sizes, so 5000 is over the limit and dropped, while 900
        // is within it and would be kept.
        s.limits.maxMessageBytes = 1000;
        const MailSessionResult result = run.receive(s);
        EXPECT_EQ(result.status, MailSessionResult::Status::Cancelled) << result.failure.toStdString();
        // UID 5 was complete before the Cancel; the unfinished UID 8 is not handed over.
        EXPECT_EQ(run.list.size(), 1);
        // Measured on the moved clock, so no real time passes. One tick is allowed on top of the
        // grace, because the session wakes only from tick to tick.
        EXPECT_LE(run.clock.now, s.limits.cancelGraceMs + s.limits.tickMs);
    }
}

// One deletion or move: the keys asked for, the peer's script, and for each key, in the same
// order, whether it should be gone. stayedSays is looked for in the reasons given for those that
// stayed.
struct Change
{
    const char* name;
    QList<ImapMessageKey> keys;
    std::function<void(Transcript&)> script;
    QList<bool> gone;
    const char* stayedSays;
};

// Takes a range, end being one past the last case, so that the deletion and the Junk move can
// share these checks for tables of their own length.
void runChanges(const Change* begin, const Change* end, bool move)
{
    for (const Change* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        Session run;
        c->script(run.script);
        // The move names no folder and so leaves the session to find or make the Junk folder.
        const MailSessionResult result = move ? MoveIMAPMail(c->keys, QString(), settings(), run.environment())
                                              : DeleteIMAPMail(c->keys, settings(), run.environment());
        // A message that stays is no failure of the session: it ends as done, and stayed gives the
        // reason.
        EXPECT_TRUE(result.done()) << result.failure.toStdString();
        expectWholeScript(run);
        EXPECT_EQ(result.deleted, c->gone);
        EXPECT_TRUE(result.stayed.join(QLatin1Char('\n')).contains(QLatin1String(c->stayedSays)))
            << result.stayed.join(QLatin1Char('\n')).toStdString();
        // The space in front and the line end right behind match only a bare EXPUNGE; UID EXPUNGE
        // has its UIDs before the line end and passes.
        EXPECT_FALSE(run.script.written().contains(" EXPUNGE\r\n")) << "a plain EXPUNGE takes other mail too";
    }
}

// SELECT where a check uses EXAMINE, since flags and expunging need the folder open for writing.
// The keys in the tables carry validity 77; a case that passes 78 has a folder whose UIDs no
// longer mean the same messages, so its script goes straight to LOGOUT.
Transcript& selected(Transcript& t, const QByteArray& capabilities, const QByteArray& validity = "77")
{
    return opening(t, capabilities)
        .client("Q2 SELECT \"INBOX\"\r\n")
        .server("* 3 EXISTS\r\n* OK [UIDVALIDITY " + validity + "] ok\r\nQ2 OK [READ-WRITE]\r\n");
}

TEST(ImapTranscript, DeletionTakesExactlyTheChosenUids)
{
    // Each key is the UIDVALIDITY first and then the UID.
    const QList<ImapMessageKey> both = {{77, 5}, {77, 8}};
    const Change cases[] = {
        {"UIDPLUS: these UIDs flagged and expunged alone",
         both,
         [](Transcript& t) {
             // The first SEARCH finds which of the UIDs still exist, the last one what is left of
             // them. Its empty answer, not the OK to the EXPUNGE, is what makes both count as
             // gone.
             selected(t, AllCapabilities)
                 .client("Q3 UID SEARCH UID 5,8\r\n")
                 .server("* SEARCH 5 8\r\nQ3 OK\r\n")
                 .client("Q4 UID STORE 5,8 +FLAGS.SILENT (\\Deleted)\r\nQ5 UID EXPUNGE 5,8\r\n")
                 .server("Q4 OK\r\n* 1 EXPUNGE\r\n* 1 EXPUNGE\r\nQ5 OK\r\n")
                 .client("Q6 UID SEARCH UID 5,8\r\n")
                 .server("* SEARCH\r\nQ6 OK\r\n")
                 .client("Q7 LOGOUT\r\n")
                 .server("Q7 OK\r\n");
         },
         {true, true},
         ""},
        {"without UIDPLUS: moved to the Trash folder",
         both,
         [](Transcript& t) {
             // Without UIDPLUS the chosen messages cannot be expunged alone, so they are moved.
             // The folder is found by its \Trash mark, not by its name. The server says OK to the
             // move, yet the last SEARCH still finds 8, so only 5 counts as gone. The first answer
             // comes as 8 5 and the command still names 5,8.
             selected(t, "IMAP4rev1 MOVE SPECIAL-USE")
                 .client("Q3 UID SEARCH UID 5,8\r\n")
                 .server("* SEARCH 8 5\r\nQ3 OK\r\n")
                 .client("Q4 LIST (SPECIAL-USE) \"\" \"*\"\r\n")
                 .server(
                     "* LIST (\\HasNoChildren) \".\" INBOX\r\n* LIST (\\Trash) \".\" \"Deleted Items\"\r\nQ4 OK\r\n")
                 .client("Q5 UID MOVE 5,8 \"Deleted Items\"\r\n")
                 .server("Q5 OK\r\n")
                 .client("Q6 UID SEARCH UID 5,8\r\n")
                 .server("* SEARCH 8\r\nQ6 OK\r\n")
                 .client("Q7 LOGOUT\r\n")
                 .server("Q7 OK\r\n");
         },
         {true, false},
         "message UID 8: the server kept it"},
        {"neither UIDPLUS nor MOVE: nothing is touched",
         both,
         [](Transcript& t) {
             // The session stops before any STORE. Messages flagged as deleted but not expunged
             // would go with the next plain EXPUNGE of another program.
             selected(t, "IMAP4rev1")
                 .client("Q3 UID SEARCH UID 5,8\r\n")
                 .server("* SEARCH 5 8\r\nQ3 OK\r\n")
                 .client("Q4 LOGOUT\r\n")
                 .server("Q4 OK\r\n");
         },
         {false, false},
         "neither by UID EXPUNGE (UIDPLUS) nor by moving"},
        {"the folder was rebuilt since the check",
         both,
         [](Transcript& t) { selected(t, AllCapabilities, "78").client("Q3 LOGOUT\r\n").server("Q3 OK\r\n"); },
         {false, false},
         "UIDVALIDITY"},
        {"one already gone, one deleted",
         both,
         [](Transcript& t) {
             // Only 8 is found, so 5 already counts as gone and the commands after that name 8
             // alone. Both end as true, one without any work.
             selected(t, AllCapabilities)
                 .client("Q3 UID SEARCH UID 5,8\r\n")
                 .server("* SEARCH 8\r\nQ3 OK\r\n")
                 .client("Q4 UID STORE 8 +FLAGS.SILENT (\\Deleted)\r\nQ5 UID EXPUNGE 8\r\n")
                 .server("Q4 OK\r\nQ5 OK\r\n")
                 .client("Q6 UID SEARCH UID 8\r\n")
                 .server("* SEARCH\r\nQ6 OK\r\n")
                 .client("Q7 LOGOUT\r\n")
                 .server("Q7 OK\r\n");
         },
         {true, true},
         ""},
    };
    // The false picks deletion, the true in the test below the move.
    runChanges(std::begin(cases), std::end(cases), false);
}

TEST(ImapTranscript, JunkMoveUsesTheJunkFolderOrMakesOne)
{
    // A single message is enough here, as these cases are about which folder is chosen and which
    // commands move the message.
    const QList<ImapMessageKey> one = {{77, 5}};
    const Change cases[] = {
        {"MOVE into the special-use Junk folder",
         one,
         [](Transcript& t) {
             // The folder called Spam is taken for its \Junk mark. It is then listed by name, and
             // since that finds it, no CREATE follows. The last SEARCH confirms that the message
             // has left the folder.
             selected(t, AllCapabilities)
                 .client("Q3 UID SEARCH UID 5\r\n")
                 .server("* SEARCH 5\r\nQ3 OK\r\n")
                 .client("Q4 LIST (SPECIAL-USE) \"\" \"*\"\r\n")
                 .server("* LIST (\\Junk) \"/\" Spam\r\nQ4 OK\r\n")
                 .client("Q5 LIST \"\" \"Spam\"\r\n")
                 .server("* LIST (\\Junk) \"/\" Spam\r\nQ5 OK\r\n")
                 .client("Q6 UID MOVE 5 \"Spam\"\r\n")
                 .server("Q6 OK\r\n")
                 .client("Q7 UID SEARCH UID 5\r\n")
                 .server("* SEARCH\r\nQ7 OK\r\n")
                 .client("Q8 LOGOUT\r\n")
                 .server("Q8 OK\r\n");
         },
         {true},
         ""},
        {"no Junk folder and no MOVE: Junk made, then copy, flag and expunge these",
         one,
         [](Transcript& t) {
             // Without SPECIAL-USE the plain LIST is asked, and it shows only INBOX. The name Junk
             // is then looked up, not found and created. Copy, flag and expunge stand in one
             // client step and replace the missing MOVE; the EXPUNGE names UID 5, so other mail
             // marked as deleted stays.
             selected(t, "IMAP4rev1 UIDPLUS")
                 .client("Q3 UID SEARCH UID 5\r\n")
                 .server("* SEARCH 5\r\nQ3 OK\r\n")
                 .client("Q4 LIST \"\" \"*\"\r\n")
                 .server("* LIST () \".\" INBOX\r\nQ4 OK\r\n")
                 .client("Q5 LIST \"\" \"Junk\"\r\n")
                 .server("Q5 OK\r\n")
                 .client("Q6 CREATE \"Junk\"\r\n")
                 .server("Q6 OK\r\n")
                 .client("Q7 UID COPY 5 \"Junk\"\r\nQ8 UID STORE 5 +FLAGS.SILENT (\\Deleted)\r\nQ9 UID EXPUNGE 5\r\n")
                 .server("Q7 OK [COPYUID 9 5 1]\r\nQ8 OK\r\nQ9 OK\r\n")
                 .client("Q10 UID SEARCH UID 5\r\n")
                 .server("* SEARCH\r\nQ10 OK\r\n")
                 .client("Q11 LOGOUT\r\n")
                 .server("Q11 OK\r\n");
         },
         {true},
         ""},
    };
    runChanges(std::begin(cases), std::end(cases), true);
}

} // namespace
