// The POP3 dialogue against a scripted server: exact command sequences, progress, cancel and
// the faults a real server will not make.
#include "mailaccess/Pop3Mail.h"
#include "mailaccess/ui/TProgressForm.h"
#include "records/QuilletError.h"
#include "support/FakePop3Server.h"

#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Both must stay in step with the literals "USER user" and "PASS pass" in session(), and with the
// "PASS pass" reply that the closed_after_login fault scripts.
const QString User = QStringLiteral("user");
const QString Pass = QStringLiteral("pass");

// A message of exactly size bytes (CR LF line ends), so the sizes in LIST are known.
QByteArray message(const QByteArray& subject, int size = 0, const QByteArray& messageId = {})
{
    // The unpadded text already has a length of its own: for subject "a" it is 12 bytes of header
    // line plus 13 bytes of blank line and body, 25 in all.
    QByteArray raw = "Subject: " + subject + "\r\n";
    if (!messageId.isEmpty())
        raw += "Message-ID: " + messageId + "\r\n";
    raw += "\r\nbody of " + subject + "\r\n";
    // Padding is one line of x, and its own CR LF counts towards size. For "a" with size 100 that
    // is 100 - 25 - 2 = 73 x and two bytes of line end. A size at or below the natural length,
    // such as the default 0, leaves the text unpadded.
    if (size > raw.size())
        raw += QByteArray(size - raw.size() - 2, 'x') + "\r\n";
    return raw;
}

// Stands in for the progress window: it counts show and hide, keeps the percentages in the order
// they came, and lets a test play the user's Cancel through a plain flag.
class RecordingProgress : public Pop3Progress
{
public:
    void showProgress() override
    {
        ++shown;
        // A cancel set before the session shows its progress is lost here, so tests raise the flag
        // from a callback while the dialogue is running.
        cancel = false;
    }
    void SetProgress(int percent, const QString& label, const QString& title) override
    {
        percents << percent;
        // Runs after the percentage is stored, so a callback can tell from percents.size() how far
        // the session has come.
        if (onSetProgress)
            onSetProgress();
        // Checked here so that each test using this recorder also checks the texts, without naming
        // them itself.
        EXPECT_EQ(label, QStringLiteral("Mail receiving"));
        EXPECT_EQ(title, QStringLiteral("MAIL RECEIVING"));
    }
    bool CancelRequested() const override { return cancel; }
    void hideProgress() override { ++hidden; }

    int shown = 0, hidden = 0;
    // Written by the tests and read by the session through CancelRequested().
    bool cancel = false;
    QList<int> percents;
    std::function<void()> onSetProgress;
};

// The session's settings for a server, and its result in the shape these tests read: true when
// done; a failure's reason (empty after a cancel), its certificate refusal and skipped messages.
Pop3Settings settingsFor(int port, const QString& host, const QString& login, const QString& password,
                         const Pop3Security& security = Pop3Security())
{
    // The limits keep their defaults here; receive() sets its own on the returned settings before
    // it starts the session.
    Pop3Settings settings;
    settings.port = port;
    settings.host = host;
    settings.login = login;
    settings.password = password;
    settings.security = security;
    return settings;
}

// The optional results are written only when their pointer is given. Units are added to the
// caller's list, so after a failure or a cancel it still holds what was read before.
bool receive(TMailUnitList& list, int port, const QString& host, const QString& login, const QString& password,
             Pop3Progress* progress = nullptr, QString* failure = nullptr,
             const Pop3Security& security = Pop3Security(), CertificateRefusal* refusal = nullptr,
             QStringList* skipped = nullptr, const MailSessionLimits& limits = MailSessionLimits())
{
    Pop3Settings settings = settingsFor(port, host, login, password, security);
    settings.limits = limits;
    const MailSessionResult result = ReceivePOP3Mail(list, settings, progress);
    if (failure)
        *failure = result.failure;
    if (refusal)
        *refusal = result.refusal;
    if (skipped)
        *skipped = result.skipped;
    // False covers a failure, a cancel and a source that is not filled in; a test tells them apart
    // by failure and by what the server received.
    return result.done();
}

// Deletes by Message-ID alone (no unique ids); throws on failure as the incoming commands do.
bool removeIds(const QStringList& ids, int port, const QString& host, const QString& login, const QString& password)
{
    QList<Pop3Message> messages;
    for (const QString& id : ids)
        messages.append({id, QString()});
    const MailSessionResult result = DeletePOP3Mail(messages, settingsFor(port, host, login, password));
    // Only the Failed status throws. Other unfinished results, such as a source without a password
    // or an empty id list, come back as false.
    if (result.status == MailSessionResult::Status::Failed)
        throw QuilletError(result.failure);
    return result.done();
}

[[maybe_unused]] MailSessionLimits smallMessages()
{
    MailSessionLimits limits;
    limits.maxMessageBytes = 64 << 10;
    return limits;
}

QByteArrayList session(const QByteArrayList& middle)
{
    // The opening lines of a plain login, in the order the server must see them. The caller's list
    // carries the rest, QUIT included, so a session that ends early can be written out too.
    return QByteArrayList{"CAPA", "USER user", "PASS pass"} + middle;
}

TEST(Pop3Receive, EmptyMailboxShowsZeroAndQuits)
{
    FakePop3Server server;
    RecordingProgress progress;
    // The list starts with one unit in it, so the size of 1 checked below shows that an empty
    // mailbox neither adds a unit nor clears the caller's list.
    TMailUnitList list{TMailUnit{}};
    QString failure;
    EXPECT_TRUE(receive(list, server.port(), server.host(), User, Pass, &progress, &failure));
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(server.commands(), session({"STAT", "LIST", "QUIT"}));
    // With no messages there is one report, the opening 0, and no closing 100.
    EXPECT_EQ(progress.percents, QList<int>{0});
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.hidden, 1);
}

TEST(Pop3Receive, IncompleteSourceIsRefusedWithoutWindowOrConnection)
{
    FakePop3Server server({message("one")});
    struct Case
    {
        int port;
        QString host, login, password;
    };
    // Each row lacks one thing: password, login, host, and last the port, where 0 counts as not
    // set.
    const Case cases[] = {{server.port(), server.host(), User, QString()},
                          {server.port(), server.host(), QString(), Pass},
                          {server.port(), QString(), User, Pass},
                          {0, server.host(), User, Pass}};
    for (const Case& c : cases) {
        RecordingProgress progress;
        TMailUnitList list;
        EXPECT_FALSE(receive(list, c.port, c.host, c.login, c.password, &progress));
        EXPECT_EQ(progress.shown, 0);
        EXPECT_TRUE(progress.percents.isEmpty());
        EXPECT_TRUE(list.isEmpty());
        // Deletion treats the same gaps as nothing to do: it returns false, and a throw here would
        // fail the test.
        EXPECT_FALSE(removeIds({QStringLiteral("<a@b>")}, c.port, c.host, c.login, c.password));
    }
    // A complete source with no ids to delete must not connect either.
    EXPECT_FALSE(removeIds({}, server.port(), server.host(), User, Pass));
    // Gives a connection or command still waiting in the event loop its chance to arrive, since
    // otherwise the empty command list could be read too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST(Pop3Receive, ExactDialogueFieldsAndPercentages)
{
    // The sizes add up to 4000, so the running sums 1000, 3000 and 4000 give the 25, 75 and 100
    // percent expected below. Only the first message has a Message-ID.
    FakePop3Server server({message("one", 1000, "<1@x>"), message("two", 2000), message("three", 1000)});
    RecordingProgress progress;
    TMailUnitList list;
    EXPECT_TRUE(receive(list, server.port(), server.host(), User, Pass, &progress));
    // The size is asked again with LIST n before each RETR n, although the full LIST came first.
    // No DELE appears: receiving leaves the mailbox as it was.
    EXPECT_EQ(server.commands(),
              session({"STAT", "LIST", "LIST 1", "RETR 1", "LIST 2", "RETR 2", "LIST 3", "RETR 3", "QUIT"}));
    EXPECT_EQ(progress.percents, (QList<int>{0, 25, 75, 100}));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Source, server.host());
    EXPECT_EQ(list[0].MessageId, QStringLiteral("<1@x>"));
    EXPECT_EQ(list[1].MessageId, QString());
    EXPECT_EQ(list[2].Subject, QStringLiteral("three"));
    // Only the start is compared, because the body goes on with the padding that brings the
    // message to 2000 bytes.
    EXPECT_TRUE(list[1].Body.startsWith(QStringLiteral("body of two\r\n")));
    // The message has no Date header, and the unit then carries the zero date instead of the time
    // of the check.
    EXPECT_EQ(list[0].Date, ZeroDate());
    EXPECT_EQ(list[0].Attachments, QString());
    EXPECT_EQ(list[0].Category, QString());
}

TEST(Pop3Receive, PercentRoundsHalfToEven)
{
    // 1/8 = 12.5 % -> 12, 3/8 = 37.5 % -> 38
    FakePop3Server server({message("a", 100), message("b", 200), message("c", 500)});
    RecordingProgress progress;
    TMailUnitList list;
    ASSERT_TRUE(receive(list, server.port(), server.host(), User, Pass, &progress));
    // Both halves are needed to pin the rule down: rounding half up would give 13 and 38, cutting
    // off would give 12 and 37.
    EXPECT_EQ(progress.percents, (QList<int>{0, 12, 38, 100}));
}

TEST(Pop3Receive, SizeMissingFromListIsMinusOne)
{
    FakePop3Server server({message("a"), message("b")});
    // The total is therefore 1 + 0 = 1, small enough to make the effect of a missing size visible
    // in the percentages.
    server.setReply("LIST", "+OK\r\n1 1\r\n2 x\r\n.\r\n"); // a size that is no number counts as 0
    // The reply names the message but gives no size, which is then taken as -1.
    server.setReply("LIST 1", "+OK 1\r\n");
    server.setReply("LIST 2", "+OK 2 1\r\n");
    RecordingProgress progress;
    TMailUnitList list;
    ASSERT_TRUE(receive(list, server.port(), server.host(), User, Pass, &progress));
    // Against the total of 1, the running sum goes to -1 after message 1, reported as -100, and
    // back to -1 + 1 = 0 after message 2.
    EXPECT_EQ(progress.percents, (QList<int>{0, -100, 0}));
}

TEST(Pop3Receive, FailedMailboxListLeavesTheRealWindowAtZero)
{
    FakePop3Server server({message("a", 300), message("b", 300)});
    // A refused listing does not end the session: both messages are still fetched, but there is no
    // total to measure them against, so the percentage stays at 0.
    server.setReply("LIST", "-ERR no listing\r\n");
    TProgressForm form;
    TMailUnitList list;
    EXPECT_TRUE(receive(list, server.port(), server.host(), User, Pass, &form));
    EXPECT_EQ(list.size(), 2);
    // The widgets are found by object name, so renaming them in the form makes findChild return
    // null and this line crash instead of fail.
    EXPECT_EQ(form.findChild<QProgressBar*>(QStringLiteral("pbProgrForm_Progress"))->value(), 0);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lblProgrForm_Progress"))->text(),
              QStringLiteral("Mail receiving : 0%"));
    EXPECT_FALSE(form.isVisible());
}

// Runs each of its tests twice, with the parameter telling whether the server announces
// PIPELINING. Expectations that differ between the two runs ask GetParam().
class Pop3Pipelining : public ::testing::TestWithParam<bool>
{
protected:
    void announce(FakePop3Server& server)
    {
        // Has to be set before the client connects, because the client learns of pipelining from
        // the answer to CAPA. Without it the server keeps its default capabilities.
        if (GetParam())
            server.setCapabilities({"USER", "TOP", "PIPELINING"});
    }
};

TEST_P(Pop3Pipelining, CancelDuringSecondOfFiveKeepsTwoAndQuits)
{
    QList<QByteArray> messages;
    for (int i = 1; i <= 5; ++i)
        messages << message("m" + QByteArray::number(i), 500);
    FakePop3Server server(messages);
    announce(server);
    // Message 2 stops halfway; the click comes while the client waits for the rest.
    const QByteArray second = messages[1] + ".\r\n";
    // Message 2 is 500 bytes and its end marker 3 more: 200 go out now, and the other 303 wait for
    // resume().
    server.setReply("RETR 2", "+OK\r\n" + second.left(200), FakePop3Server::Stall);
    RecordingProgress progress;
    bool firstDone = false, secondAsked = false;
    // Called from both callbacks, because the order differs: one at a time, message 1 is finished
    // before RETR 2 is sent; pipelined, RETR 2 can arrive first. Whichever condition comes second
    // starts the click.
    auto click = [&] {
        // The timer puts the click into the event loop, so it lands while the client is waiting
        // for data and not inside one of its own calls.
        if (firstDone && secondAsked)
            QTimer::singleShot(0, [&] {
                // The flag is raised before the rest is released, so the cancel is already there
                // when message 2 completes. The message under way is still kept, and message 3 is
                // not.
                progress.cancel = true;
                server.resume(second.mid(200));
            });
    };
    progress.onSetProgress = [&] {
        // Two reports are the opening 0 and the one after message 1. The test is for exactly two,
        // so the report after message 2 cannot start a second click.
        firstDone = progress.percents.size() == 2;
        click();
    };
    server.setOnCommand([&](const QByteArray& line) {
        secondAsked = secondAsked || line == "RETR 2";
        if (line == "RETR 2")
            click();
    });
    TMailUnitList list;
    // Starts with a text so that the check for empty below proves the session reported a cancel
    // without a reason.
    QString failure = QStringLiteral("unset");
    EXPECT_FALSE(receive(list, server.port(), server.host(), User, Pass, &progress, &failure));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].Subject, QStringLiteral("m2"));
    EXPECT_TRUE(failure.isEmpty());
    // The client may return before the server has read QUIT, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.quitReceived(); }));
    EXPECT_EQ(progress.hidden, 1);
}

// Without unique ids, only a Message-ID that one message alone carries is deleted; a shared or
// missing one stays, with the reason.
TEST_P(Pop3Pipelining, WithoutUniqueIdsOnlyAnUnsharedMessageIdIsDeleted)
{
    // The shared id sits on messages 1 and 4, so all headers must be read before anything is
    // deleted; stopping at the first match would delete message 1.
    FakePop3Server server({message("a", 0, "<same@x>"), message("b", 0, "<keep@x>"), message("c"),
                           message("d", 0, "<same@x>"), message("e", 0, "<other@x>")});
    announce(server);
    const MailSessionResult result = DeletePOP3Mail(
        {{QStringLiteral("<same@x>"), QString()}, {QString(), QString()}, {QStringLiteral("<other@x>"), QString()}},
        settingsFor(server.port(), server.host(), User, Pass));
    // Messages that stay are no failure: the session is done, and the reasons are in
    // result.stayed.
    ASSERT_TRUE(result.done()) << result.failure.toStdString();
    // One entry per requested message, in the order of the request and not of the mailbox.
    EXPECT_EQ(result.deleted, (QList<bool>{false, false, true}));
    EXPECT_EQ(
        result.stayed,
        (QStringList{
            QStringLiteral("<same@x>: 2 messages on the server carry its Message-ID and the server gave no unique ids"),
            QStringLiteral(
                "a message without Message-ID: it has no Message-ID and the server gave no unique id for it")}));
    EXPECT_EQ(server.messages().size(), 4);
    // Four messages left could also mean the wrong one went; "e" was last, so the last one must
    // now be another.
    EXPECT_FALSE(server.messages().last().startsWith("Subject: e"));
    // The exact order is checked only for the run without pipelining. TOP n 0 fetches the header
    // without body lines, and the single DELE follows after the last of them.
    if (!GetParam()) {
        EXPECT_EQ(server.commands(),
                  session({"STAT", "TOP 1 0", "TOP 2 0", "TOP 3 0", "TOP 4 0", "TOP 5 0", "DELE 5", "QUIT"}));
    }
}

TEST_P(Pop3Pipelining, CommandsGoAheadOfRepliesOnlyWhenAnnounced)
{
    FakePop3Server server({message("a"), message("b"), message("c")});
    announce(server);
    server.setReply("LIST 1", "+OK 1 40\r\n", FakePop3Server::Stall); // answers nothing more
    RecordingProgress progress;
    // Nothing else would end the wait for message 1, so the cancel is tied to the command that
    // meets the stall.
    server.setOnCommand([&](const QByteArray& line) {
        if (line == "LIST 1")
            progress.cancel = true; // the stall is ended by Cancel
    });
    TMailUnitList list;
    EXPECT_FALSE(receive(list, server.port(), server.host(), User, Pass, &progress));
    // With message 1 unanswered, a client that waits for replies cannot have reached message 2. A
    // pipelining one has already sent the commands for all three, up to RETR 3.
    EXPECT_EQ(server.commands().contains("LIST 2"), GetParam());
    EXPECT_EQ(server.commands().contains("RETR 3"), GetParam());
}

TEST_P(Pop3Pipelining, DeletionFailsWholeWhenTopIsRefused)
{
    FakePop3Server server({message("a", 0, "<x@y>"), message("b", 0, "<z@y>")});
    announce(server);
    // The wanted id is on message 1, whose header can be read. With message 2 unknown, though,
    // nobody can tell whether the id is unshared, so nothing may be deleted.
    server.setReply("TOP 2 0", "-ERR no TOP here\r\n");
    EXPECT_THROW(removeIds({QStringLiteral("<x@y>")}, server.port(), server.host(), User, Pass), QuilletError);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.messages().size(), 2);
    // POP3 carries out deletions at QUIT, so leaving without it keeps the mailbox whole even if a
    // DELE had been sent.
    EXPECT_FALSE(server.quitReceived());
}

INSTANTIATE_TEST_SUITE_P(OneAtATimeAndPipelined, Pop3Pipelining, ::testing::Bool());

TEST(Pop3Receive, RefusedRetrSkipsTheMessageAndSaysSo)
{
    FakePop3Server server({message("a"), message("b"), message("c")});
    // The text after -ERR becomes the end of the reason in skipped. The session still counts as
    // done, and message 3 follows.
    server.setReply("RETR 2", "-ERR message locked\r\n");
    TMailUnitList list;
    QStringList skipped;
    EXPECT_TRUE(
        receive(list, server.port(), server.host(), User, Pass, nullptr, nullptr, Pop3Security(), nullptr, &skipped));
    EXPECT_EQ(skipped,
              QStringList{QStringLiteral("message 2 of 3 was skipped: the server refused to send it: message locked")});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Subject, QStringLiteral("a"));
    EXPECT_EQ(list[1].Subject, QStringLiteral("c"));
}

TEST(Pop3Receive, RepliesSplitIntoSingleBytesAndDotStuffing)
{
    // The lone dot line is the hard case: unless the extra dot added in transit is recognised, it
    // reads as the end of the message and "last" is taken for the next reply.
    const QByteArray raw = "Subject: dots\r\n\r\n.leading dot\r\n..two dots\r\n.\r\nlast\r\n";
    FakePop3Server server({raw, message("after")});
    // One byte at a time splits each CR LF and the end marker across reads, so the client has to
    // keep its state between them.
    server.setChunkSize(1);
    TMailUnitList list;
    ASSERT_TRUE(receive(list, server.port(), server.host(), User, Pass));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Body, QStringLiteral(".leading dot\r\n..two dots\r\n.\r\nlast\r\n"));
    EXPECT_EQ(list[1].Subject, QStringLiteral("after"));
}

TEST(Pop3Receive, OfferedTlsThatFailsNeverFallsBackToPlain)
{
    FakePop3Server server;
    server.setCapabilities({"USER", "STLS"});
    server.setReply("STLS", "-ERR not today\r\n");
    TMailUnitList list;
    QString failure;
    EXPECT_FALSE(receive(list, server.port(), server.host(), User, Pass, nullptr, &failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("TLS failure"))) << failure.toStdString();
    // The dialogue stops at the refused STLS, before USER, so neither login nor password crosses
    // the plain connection.
    EXPECT_EQ(server.commands(), (QByteArrayList{"CAPA", "STLS"}));
}

// The source's encryption against what the server offers. A test server is always on loopback,
// so loopbackMayBePlain is off where a remote server is meant.
struct EncryptionCase
{
    const char* name;
    // Without a value the source has made no choice: the table shows STLS then being required,
    // unless loopbackMayBePlain lets a loopback server be used plainly.
    std::optional<MailEncryption> encryption;
    bool loopbackMayBePlain;
    QByteArrayList capabilities; // empty: CAPA is refused
    QByteArrayList expected;     // every line the server received; empty: none checked but "no login"
    const char* reason;          // empty: the retrieval succeeds
};

// googletest finds this by argument type when it prints a parameter; without it, failures would
// show the struct as raw bytes.
void PrintTo(const EncryptionCase& c, std::ostream* out)
{
    *out << c.name;
}

class Pop3Encryptions : public ::testing::TestWithParam<EncryptionCase>
{
};

TEST_P(Pop3Encryptions, LoginIsSentOnlyAsTheSourceAllows)
{
    const EncryptionCase& c = GetParam();
    FakePop3Server server;
    server.setCapabilities(c.capabilities);
    Pop3Security security;
    security.encryption = c.encryption;
    security.loopbackMayBePlain = c.loopbackMayBePlain;
    TMailUnitList list;
    QString failure;
    const bool read = receive(list, server.port(), server.host(), User, Pass, nullptr, &failure, security);
    // The first character of the reason decides: a terminator there means the case expects
    // success.
    EXPECT_EQ(read, !*c.reason) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String(c.reason))) << failure.toStdString();
    if (!c.expected.isEmpty()) {
        EXPECT_EQ(server.commands(), c.expected);
    }
    // Checked apart from the exact command list, so it also covers the case of TLS on connect,
    // which lists no expected commands.
    for (const QByteArray& line : server.commands()) {
        EXPECT_FALSE(*c.reason && (line.startsWith("USER") || line.startsWith("PASS"))) << line.constData();
    }
}

const EncryptionCase EncryptionCases[] = {
    EncryptionCase{
        "stls_required_not_offered",
        MailEncryption::StartTls,
        false,
        {"USER", "TOP"},
        {"CAPA"},
        "does not offer STLS, which this source's encryption \"STLS\" requires; the login and password were not sent"},
    EncryptionCase{"stls_required_capa_refused",
                   MailEncryption::StartTls,
                   false,
                   QByteArrayList(),
                   {"CAPA"},
                   "does not offer STLS"},
    EncryptionCase{"port_default_not_offered", std::nullopt, false, {"USER"}, {"CAPA"}, "does not offer STLS"},
    EncryptionCase{
        "loopback_without_tls_talks_plain", std::nullopt, true, {"USER"}, session({"STAT", "LIST", "QUIT"}), ""},
    EncryptionCase{"none_chosen_logs_in_plainly_even_with_stls",
                   MailEncryption::None,
                   false,
                   {"USER", "STLS"},
                   session({"STAT", "LIST", "QUIT"}),
                   ""},
    EncryptionCase{"tls_on_connect_to_a_plain_server",
                   MailEncryption::Tls,
                   false,
                   {"USER"},
                   QByteArrayList(),
                   "which this source's encryption \"TLS on connect\" requires"},
};

// The case names become part of the test names, so they must be unique and use letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Choices, Pop3Encryptions, ::testing::ValuesIn(EncryptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pop3Receive, LineBreakInLoginIsNeverSent)
{
    FakePop3Server server;
    TMailUnitList list;
    // Sent as it stands, this login would reach the server as two lines, USER user and a DELE 1 of
    // its own.
    EXPECT_FALSE(receive(list, server.port(), server.host(), QStringLiteral("user\r\nDELE 1"), Pass));
    EXPECT_FALSE(server.commands().contains("DELE 1"));
}

// A server fault: each ends the call with false and a reason, keeping the messages before it.
struct Fault
{
    const char* name;
    // Runs before the client connects and may change the server's answers, the session's limits or
    // both.
    std::function<void(FakePop3Server&, MailSessionLimits&)> script;
    // A part of the failure text, compared with contains(), so the words around it can change.
    const char* reason;
    int unitsKept;
};

void PrintTo(const Fault& f, std::ostream* out)
{
    *out << f.name;
}

class Pop3Faults : public ::testing::TestWithParam<Fault>
{
};

TEST_P(Pop3Faults, EndsTheCallAndKeepsWhatWasRead)
{
    // Faults on message 2 find message 1 already read and keep 1 unit; those met before the first
    // RETR keep 0.
    FakePop3Server server({message("a"), message("b"), message("c")});
    MailSessionLimits limits;
    GetParam().script(server, limits);
    RecordingProgress progress;
    TMailUnitList list;
    QString failure;
    EXPECT_FALSE(receive(list, server.port(), server.host(), User, Pass, &progress, &failure, Pop3Security(), nullptr,
                         nullptr, limits));
    EXPECT_TRUE(failure.contains(QLatin1String(GetParam().reason))) << failure.toStdString();
    EXPECT_EQ(list.size(), GetParam().unitsKept);
    // The progress window must be closed exactly once on failure too, including a failure at the
    // greeting.
    EXPECT_EQ(progress.hidden, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Server, Pop3Faults,
    ::testing::Values(
        Fault{"greeting", [](FakePop3Server& s, MailSessionLimits&) { s.setGreeting("-ERR go away"); },
              "refused the connection", 0},
        Fault{"garbage_greeting", [](FakePop3Server& s, MailSessionLimits&) { s.setGreeting("\x01\x02 hello?"); },
              "the server's greeting is not a POP3 reply: hello?", 0},
        Fault{"password", [](FakePop3Server& s, MailSessionLimits&) { s.setPassword("other"); }, "login refused", 0},
        Fault{"stat", [](FakePop3Server& s, MailSessionLimits&) { s.setReply("STAT", "+OK many\r\n"); },
              "message count", 0},
        Fault{"list_i", [](FakePop3Server& s, MailSessionLimits&) { s.setReply("LIST 2", "-ERR gone\r\n"); },
              "size of message 2", 1},
        // A line that is no reply means the dialogue is out of step: it ends there, shown safely.
        Fault{"garbage",
              [](FakePop3Server& s, MailSessionLimits&) { s.setReply("RETR 2", "hello \x1b[2Jthere\x80\r\n"); },
              "the server's answer to RETR 2 is not a POP3 reply: hello [2Jthere", 1},
        Fault{"dropped_in_message",
              [](FakePop3Server& s, MailSessionLimits&) {
                  // The connection closes inside the body, and the half message must not be added
                  // to the list: one unit is kept, message 1.
                  s.setReply("RETR 2", "+OK\r\nSubject: half\r\n\r\nbo", FakePop3Server::Close);
              },
              "closed the connection", 1},
        // A message that never ends is dropped as it comes, up to 16 times the message limit.
        Fault{"endless_line",
              [](FakePop3Server& s, MailSessionLimits& limits) {
                  // 64 << 10 is 65536, and 16 times that is the 1048576 in the reason. A smaller
                  // limit keeps the endless reply short.
                  limits.maxMessageBytes = 64 << 10;
                  // The repeated piece has no line end, so the bytes of an unfinished line have to
                  // count as well; 16 pieces of 65536 reach the bound.
                  s.setEndlessReply("RETR 2", "+OK\r\nSubject: ", QByteArray(1 << 16, 'a'));
              },
              "did not end within 1048576 bytes", 1},
        Fault{"endless_message",
              [](FakePop3Server& s, MailSessionLimits& limits) {
                  limits.maxMessageBytes = 64 << 10;
                  // Here the lines do end, at 1002 bytes each, but the closing dot never comes;
                  // the bound is passed in about the 1047th line.
                  s.setEndlessReply("RETR 2", "+OK\r\n", QByteArray(1000, 'b') + "\r\n");
              },
              "did not end within 1048576 bytes", 1},
        Fault{"endless_capability_list",
              [](FakePop3Server& s, MailSessionLimits&) { s.setEndlessReply("CAPA", "+OK\r\n", "X-CAPABILITY\r\n"); },
              "capability list did not end after 1000 lines", 0},
        Fault{"endless_listing",
              [](FakePop3Server& s, MailSessionLimits&) { s.setEndlessReply("LIST", "+OK\r\n", "1 100\r\n"); },
              "listed more than the 3 messages it counted", 0},
        Fault{"endless_status_line",
              [](FakePop3Server& s, MailSessionLimits&) {
                  // The count 3 is readable at once, but a reply is complete only at its line end,
                  // so the length of the line itself has to be bounded.
                  s.setEndlessReply("STAT", "+OK 3 ", QByteArray(1 << 16, '9'));
              },
              "line longer than 1048576 bytes", 0},
        Fault{"closed_after_login",
              [](FakePop3Server& s, MailSessionLimits&) { s.setReply("PASS pass", "+OK\r\n", FakePop3Server::Close); },
              "closed the connection", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A message over a limit is skipped with its reason; the ones after it are still read.
TEST(Pop3Receive, MessagesOverALimitAreSkippedAndTheRestRead)
{
    struct Case
    {
        const char* name;
        qsizetype limit;
        QByteArray big;
        const char* reason;
    };
    // The first message is 102400 bytes against a limit of 65536. The second keeps the default
    // message limit and has one line of 3 << 19 = 1572864 bytes, over the 1048576 allowed for a
    // line.
    const Case cases[] = {
        {"size", 64 << 10, message("big", 100 << 10), "message 2 of 3 was skipped: it is larger than 65536 bytes"},
        {"line", 0, "Subject: long\r\n\r\n" + QByteArray(3 << 19, 'x') + "\r\nend\r\n",
         "message 2 of 3 was skipped: it has a line longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailSessionLimits limits;
        // A limit of 0 in the table means the default stays, not that nothing may be read.
        if (c.limit > 0)
            limits.maxMessageBytes = c.limit;
        // Pipelined, the commands for message 3 can be out before message 2 is skipped, so the
        // client must read past the big message to stay in step with the replies.
        for (const bool pipelined : {false, true}) {
            FakePop3Server server({message("a"), c.big, message("c")});
            if (pipelined)
                server.setCapabilities({"USER", "TOP", "PIPELINING"});
            RecordingProgress progress;
            TMailUnitList list;
            QString failure;
            QStringList skipped;
            EXPECT_TRUE(receive(list, server.port(), server.host(), User, Pass, &progress, &failure, Pop3Security(),
                                nullptr, &skipped, limits));
            ASSERT_EQ(list.size(), 2);
            EXPECT_EQ(list[0].Subject, QStringLiteral("a"));
            EXPECT_EQ(list[1].Subject, QStringLiteral("c"));
            EXPECT_EQ(skipped, QStringList{QLatin1String(c.reason)});
            // The size of the skipped message counts as dealt with; otherwise the bar would stop
            // short of 100.
            EXPECT_EQ(progress.percents.last(), 100);
        }
    }
}

// Sizes near 2^63 must not overflow the sums (UBSan checks this in the sanitized suite).
TEST(Pop3Receive, HugeListedSizesAreSummedWithoutOverflow)
{
    FakePop3Server server({message("a"), message("b")});
    // Each size fits in a signed 64-bit number, whose maximum is 9223372036854775807, but the sum
    // of two does not. The LIST n replies repeat them, so the running sum meets the same problem
    // as the total.
    server.setReply("LIST", "+OK\r\n1 9223372036854775000\r\n2 9223372036854775000\r\n.\r\n");
    server.setReply("LIST 1", "+OK 1 9223372036854775000\r\n");
    server.setReply("LIST 2", "+OK 2 9223372036854775000\r\n");
    RecordingProgress progress;
    TMailUnitList list;
    EXPECT_TRUE(receive(list, server.port(), server.host(), User, Pass, &progress));
    EXPECT_EQ(list.size(), 2);
    // Already 100 after the first message, not 50: the total is held at the top of the range, and
    // one message all but fills it.
    EXPECT_EQ(progress.percents, QList<int>({0, 100, 100}));
}

// A STAT beyond any real mailbox is refused before anything is read; one that merely counts
// more than there are ends at the first LIST the server refuses, with its reason.
TEST(Pop3Receive, AnAnnouncedCountIsBoundedAndCheckedMessageByMessage)
{
    struct Case
    {
        const char* stat;
        const char* reason;
        int kept;
    };
    // The first count is 2^32 - 1 and must appear unchanged in the reason, so it may not wrap to a
    // negative number. The second is within the bound, but the mailbox holds three messages, so
    // LIST 4 is the first to be refused.
    const Case cases[] = {
        {"+OK 4294967295 18446744073709551615\r\n",
         "the server announced 4294967295 messages, more than the 1000000 a check reads", 0},
        {"+OK 1000 1000000\r\n", "refused the size of message 4", 3},
    };
    for (const Case& c : cases) {
        for (const bool pipelined : {false, true}) {
            SCOPED_TRACE(std::string(c.stat) + (pipelined ? " pipelined" : " one at a time"));
            FakePop3Server server({message("a"), message("b"), message("c")});
            if (pipelined)
                server.setCapabilities({"USER", "TOP", "PIPELINING"});
            // Only the STAT reply is scripted; the other answers come from the three real
            // messages.
            server.setReply("STAT", c.stat);
            RecordingProgress progress;
            TMailUnitList list;
            QString failure;
            EXPECT_FALSE(receive(list, server.port(), server.host(), User, Pass, &progress, &failure));
            EXPECT_TRUE(failure.contains(QLatin1String(c.reason))) << failure.toStdString();
            EXPECT_EQ(list.size(), c.kept);
            EXPECT_EQ(progress.hidden, 1);
        }
    }
}

TEST(Pop3Receive, UnreachableServersGiveTheirReason)
{
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the server again leaves a port number on
    // which nothing is listening, so the connection is refused.
    closed.listen(QHostAddress::LocalHost, 0);
    const int port = closed.serverPort();
    closed.close();
    struct Case
    {
        QString host;
        int port;
        const char* reason;
    };
    // 70000 is above the highest TCP port, 65535, and the .invalid domain is reserved so that it
    // does not resolve.
    const Case cases[] = {{QStringLiteral("127.0.0.1"), port, "connection refused"},
                          {QStringLiteral("127.0.0.1"), 70000, "no such port: 70000"},
                          {QStringLiteral("no-such-host.invalid"), 110, "host not found"}};
    for (const Case& c : cases) {
        TMailUnitList list;
        QString failure;
        EXPECT_FALSE(receive(list, c.port, c.host, User, Pass, nullptr, &failure));
        // Compared whole, unlike the reasons in the fault table, so nothing may be added before or
        // after the text.
        EXPECT_EQ(failure, QLatin1String(c.reason));
        // For deletion a server that cannot be reached is a failure and throws, whereas an
        // incomplete source just returns false.
        EXPECT_THROW(removeIds({QStringLiteral("<a@b>")}, c.port, c.host, User, Pass), QuilletError);
    }
}

} // namespace
