// The headless check against a real dovecot and a Maildir, through the built program.
#include "support/AgentStores.h"
#include "support/DovecotServer.h"
#include "mailaccess/ConnectionSettings.h"
#include "records/RPOP3Host.h"
#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "records/RunState.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The build must define QUILLET_SOURCE_DIR as a string literal, since it is joined to the path at
// compile time. File names are appended directly, hence the slash at the end.
const QString Corpus = QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/");

QByteArray corpusMessage(const QString& name)
{
    return readFileBytes(Corpus + name);
}

// What one run left behind. Results go to standard output, progress and failures to standard
// error. In these tests the exit code is 0 when every active source was read, 1 when a source or
// the CA file failed, and 2 when there was nothing to read or an option was wrong.
struct CheckRun
{
    int exitCode = -1;
    QByteArray out, err;
};

// Each test gets its own server with seven messages, a Maildir with two and a folder with the
// stores, so a full run prints nine lines. Tests vary a run by rewriting the stores before calling
// run(), because the program is a separate process and sees only files and arguments.
class QuilletCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The order matters: the expected output lists the server's messages in the order they are
        // added here.
        for (const char* name :
             {"alternative-qp.eml", "base64-latin1.eml", "mixed-attachments.eml", "only-attachments.eml",
              "plain-8bit-undeclared.eml", "agents/plain.eml", "agents/two-attachments.eml"})
            server.addMessage(corpusMessage(QLatin1String(name)));
        maildir = folder.filePath("Maildir");
        ASSERT_TRUE(makeMaildir(maildir));
        deliverToMaildir(maildir, corpusMessage("agents/html-alternative.eml"), 1765700000, 1);
        deliverToMaildir(maildir, corpusMessage("agents/no-sender.eml"), 1765700001, 2);

        // Has to come before the stores are saved, as the paths used below must lie in the
        // temporary folder that run() passes as --folder.
        state.setFolder(folder.path());
        QStringList settings;
        SetSetting(settings, SettingKeys::Password, "Report");
        SetSetting(settings, SettingKeys::MaildirPath, maildir);
        // Nothing exists at this path, so there is no spool unless a test makes one.
        SetSetting(settings, SettingKeys::MailSpoolPath, folder.filePath("no-spool"));
        SaveStore(state.SettingsPath, settings);
        SaveStore(state.SecureListPath, {MakeSecureLine("anna@example.org", "Anna")});
        SaveStore(state.TagHistoryPath, {"", "Elm Street"});
        // The Maildir's row is made by the reconciliation; it is active once the user says so.
        RPOP3Host express;
        express.Id = AgentIdExpress;
        express.Name = "Outlook Express";
        express.Active = "yes";
        // The Maildir's row comes first, and so do its two messages in the output.
        setSources({POP3HostToStr(express), pop3(server.password(), "yes")});

        // The file is flushed and closed when SetUp returns, which is before any run() hands its
        // path to the program.
        QFile ca(folder.filePath("ca.pem"));
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        for (const QSslCertificate& certificate : server.caCertificates())
            ca.write(certificate.toPem());
    }

    // A source row for the fixture's server, on its unencrypted port. The Id is fixed because the
    // settings for encryption, pinned certificate and protocol are stored under it; the tests that
    // write such settings repeat the same Id.
    QString pop3(const QString& password, const QString& active, const QString& host = "127.0.0.1")
    {
        RPOP3Host source;
        source.Id = "0102003abc";
        source.Host = host;
        source.Port = server.plainPort();
        source.Login = server.user();
        source.Password = password;
        source.Active = active;
        return POP3HostToStr(source);
    }
    void setSources(const QStringList& lines) { SaveStore(state.SourceListPath, lines); }

    // The extra arguments replace the default, so a caller who passes any must name --json again
    // to get JSON. Without trustTheServer the program is not told of the server's CA and must get
    // its trust from the settings.
    CheckRun run(const QStringList& extra = {"--json"}, bool trustTheServer = true)
    {
        QProcess process;
        // Found relative to the test's own binary, so this depends on the layout of the build
        // tree.
        process.setProgram(QCoreApplication::applicationDirPath() + "/../../app/quillet-check");
        const QStringList trust = trustTheServer ? QStringList{"--ca-file", folder.filePath("ca.pem")} : QStringList{};
        process.setArguments(QStringList{"--folder", folder.path()} + trust + extra);
        process.start();
        // A run that hangs is a failure after a minute rather than a stuck test; the process is
        // killed when the QProcess goes out of scope.
        EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // A fingerprint of the stores, for comparing before and after a run. Names are sorted so that
    // directory order has no influence, and hashed along with the contents so that a new, renamed
    // or removed store changes it too. Other files in the folder, such as ca.pem, are not covered.
    QByteArray folderDigest()
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& name : QDir(folder.path()).entryList({"*.vdb"}, QDir::Files, QDir::Name)) {
            hash.addData(name.toUtf8());
            hash.addData(readFileBytes(folder.filePath(name)));
        }
        return hash.result();
    }

    DovecotServer server;
    QTemporaryDir folder;
    QString maildir;
    RunState state;
};

// The last line ends with a line break, which leaves an empty piece to skip. A line that is not
// JSON still counts, as an empty object, so it shows up as missing fields and not as a smaller
// number.
QList<QJsonObject> objects(const QByteArray& out)
{
    QList<QJsonObject> result;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    return result;
}

TEST_F(QuilletCheckTest, SortsEveryMessageInReadOrderAndChangesNothing)
{
    const QByteArray before = folderDigest();
    const CheckRun result = run();
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const QList<QJsonObject> messages = objects(result.out);
    QStringList seen;
    for (const QJsonObject& m : messages)
        seen.append(m["source"].toString() + " " + m["message_id"].toString() + " " + m["category"].toString());
    // The ids of the Maildir's two messages are taken from the result itself, so only their
    // source, category and place are checked. value() gives an empty object when the list is too
    // short, so the comparison fails with both lists printed instead of reading past the end. The
    // line with two spaces is a message with an empty id.
    EXPECT_EQ(seen, (QStringList{
                        "msexpress " + messages.value(0)["message_id"].toString() + " spam",
                        "msexpress " + messages.value(1)["message_id"].toString() + " spam",
                        "127.0.0.1 <alt.1@example.org> listed",
                        "127.0.0.1 <b64.2@shop.example> spam",
                        "127.0.0.1 <mixed.3@example.net> clean",
                        "127.0.0.1 <att.4@example.net> spam",
                        "127.0.0.1  spam",
                        "127.0.0.1 <20261214081240.GA1187@example.org> listed",
                        "127.0.0.1 <inv-58213.1765648931@shop.example.com> spam",
                    }));
    // Guards the access to messages[2] below.
    ASSERT_EQ(messages.size(), 9);
    const QJsonObject& anna = messages[2];
    EXPECT_EQ(anna.keys(), (QStringList{"attachments", "body", "category", "date", "from_address", "from_name",
                                        "message_id", "sender_address", "sender_name", "source", "subject"}));
    EXPECT_EQ(anna["from_name"].toString(), QString::fromUtf8("Anna Müller"));
    EXPECT_EQ(anna["subject"].toString(), QString::fromUtf8("Grüße aus Köln and more"));
    // The program prints local time without a zone, so the expected text is converted on the
    // machine that runs the test: 10:30 at +02:00 is 08:30 on a machine set to UTC.
    const QDateTime sent = QDateTime::fromString("2026-12-14T10:30:00+02:00", Qt::ISODate);
    EXPECT_EQ(anna["date"].toString(), sent.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss"));

    EXPECT_EQ(folderDigest(), before);
    // Reading over POP3 must not delete: all seven are still on the server.
    EXPECT_EQ(server.messages().size(), 7);
    // The Maildir's mail is only peeked at: still new, unread, for the user's mail program.
    EXPECT_EQ(QDir(maildir + "/new").entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(maildir + "/cur").entryList(QDir::Files).isEmpty());
}

TEST_F(QuilletCheckTest, TableAndCountersWithoutJson)
{
    // An explicit empty list, because leaving the argument out would add --json.
    const CheckRun result = run({});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString out = QString::fromUtf8(result.out);
    EXPECT_TRUE(out.contains("clean     Carl Jones <carl@example.net>")) << out.toStdString();
    // The counters close the output and add up to the nine messages: the six in spam are the
    // Maildir's two and four from the server.
    EXPECT_TRUE(out.endsWith("Tagged messages : 1\nPermitted messages : 2\nLikely spam : 6\n")) << out.toStdString();
}

TEST_F(QuilletCheckTest, FailedSourceIsNamedAndTheOthersStillPrinted)
{
    RPOP3Host express;
    express.Id = AgentIdExpress;
    express.Active = "yes";
    // The agent's row is valid and the server's has a wrong password, so the two messages printed
    // below are the Maildir's.
    setSources({POP3HostToStr(express), pop3("wrong password", "yes")});
    const CheckRun result = run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(objects(result.out).size(), 2);
    // Only the prefix is compared, as the reason after it comes from the login attempt.
    EXPECT_TRUE(result.err.contains("quillet-check: 127.0.0.1: ")) << result.err.toStdString();
}

// The connection-security keys of generalset.vdb as the window stores them, read back by the
// headless check (without --ca-file unless a row says so).
TEST_F(QuilletCheckTest, ReadsTheSourcesSecuritySettings)
{
    const QString id = "0102003abc";
    const QString certificates = QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/");
    // A pin is stored as the whole certificate, DER in base64, not as a hash of it.
    const QString pin = QString::fromLatin1(server.serverCertificate().toDer().toBase64());
    const QString otherPin =
        QString::fromLatin1(QSslCertificate::fromPath(certificates + "other-server.pem").value(0).toDer().toBase64());
    struct Row
    {
        const char* name;
        QStringList settings;
        bool caOption;
        int exitCode;
        const char* err;
    };
    // Two rows show how the sources of trust combine. With another CA in the setting, the run
    // still succeeds through --ca-file, so neither replaces the other. With an unreadable file in
    // the setting, the server's source fails even though --ca-file alone would have been enough.
    const Row rows[] = {
        {"nothing trusted", {}, false, 1, "the server's certificate is not trusted"},
        {"CA file setting", {"CaFile=" + folder.filePath("ca.pem")}, false, 0, ""},
        {"--ca-file adds to the setting", {"CaFile=" + certificates + "other-server.pem"}, true, 0, ""},
        {"pinned certificate", {"Pop3PinnedCert." + id + "=" + pin}, false, 0, ""},
        {"another certificate pinned",
         {"Pop3PinnedCert." + id + "=" + otherPin},
         false,
         1,
         "has changed since it was trusted"},
        {"no encryption chosen", {"Pop3Security." + id + "=none"}, false, 0, ""},
        {"TLS on connect on the STLS port", {"Pop3Security." + id + "=tls"}, true, 1, "\"TLS on connect\" requires"},
        {"unreadable CA file",
         {"CaFile=" + folder.filePath("missing.pem")},
         true,
         1,
         "(setting CaFile) cannot be used"},
    };
    QStringList base;
    LoadStore(state.SettingsPath, base);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from the untouched base, so no setting of an earlier row carries
        // over.
        SaveStore(state.SettingsPath, base + row.settings);
        const CheckRun result = run({"--json"}, row.caOption);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(row.err)) << result.err.toStdString();
        // Nine messages are the Maildir's two and the server's seven; when the server's source
        // fails, the Maildir's two are still printed.
        EXPECT_EQ(objects(result.out).size(), row.exitCode == 0 ? 9 : 2);
    }
    // Four logins: the session with no encryption chosen was the only one outside TLS.
    EXPECT_EQ(server.log().count(QRegularExpression("Login: user=<alice>.*TLS")), 3) << server.log().toStdString();
    // One login for each row with exit code 0. The other four rows must fail before the login, so
    // the password is never sent on a connection that was refused.
    EXPECT_EQ(server.log().count(QLatin1String("Login: user=<alice>")), 4);
}

// Against a server that cannot encrypt: the encryption the window stored decides. "none" logs
// in plainly; "starttls" stops after the capabilities, before the login; with nothing stored
// this machine's server may be talked to plainly.
TEST_F(QuilletCheckTest, StoredEncryptionAgainstAServerWithoutTls)
{
    // A second server beside the fixture's. The list saved below names only this one, so the
    // Maildir plays no part here.
    DovecotServer plain;
    plain.setTls(false);
    QString error;
    ASSERT_TRUE(plain.start(&error)) << error.toStdString();
    plain.addMessage(corpusMessage("agents/plain.eml"));
    RPOP3Host source = plain.source("0102003abc");
    setSources({POP3HostToStr(source)});
    const struct
    {
        const char* name;
        const char* stored; // Pop3Security.<id>, empty: none stored
        int exitCode;
        const char* err;
        bool loggedIn;
    } rows[] = {
        {"none chosen", "none", 0, "", true},
        {"STLS chosen", "starttls", 1, "does not offer STLS, which this source's encryption \"STLS\" requires", false},
        {"nothing stored", "", 0, "", true},
    };
    QStringList base;
    LoadStore(state.SettingsPath, base);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList settings = base;
        // The key is built from the Id of the row just saved; under any other Id the setting would
        // not apply to this source.
        SetSetting(settings, SettingKeys::Pop3Security.forSource(source.Id), QLatin1String(row.stored));
        SaveStore(state.SettingsPath, settings);
        // The server's log grows over the rows, so each run is measured against the count just
        // before it.
        const int loginsBefore = int(plain.log().count(QLatin1String("Login: user=<alice>")));
        const CheckRun result = run({"--json"}, false);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(row.err)) << result.err.toStdString();
        EXPECT_EQ(plain.log().count(QLatin1String("Login: user=<alice>")), loginsBefore + (row.loggedIn ? 1 : 0))
            << plain.log().toStdString();
    }
    // Covers all the runs at once: the logins that did happen were outside TLS, so the server
    // really offered none.
    EXPECT_FALSE(plain.log().contains(QRegularExpression("Login: user=<alice>.*TLS"))) << plain.log().toStdString();
}

// A server that never answers cannot hold a cron run past its --timeout; the sources after it
// are reported as not read.
TEST_F(QuilletCheckTest, TimeoutEndsTheRunAndNamesWhatWasNotRead)
{
    QTcpServer silent; // the kernel accepts; nothing ever answers
    // Port 0 lets the system pick a free one, which the rows below read back.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Agents are read first, so two servers: the first is being read when the time runs out.
    QStringList lines;
    // Both names lead to the same listener; they differ so that the two messages can be told
    // apart.
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        RPOP3Host source;
        source.Id = "0102003" + host;
        source.Host = host;
        source.Port = silent.serverPort();
        source.Login = "user";
        source.Password = "secret";
        source.Active = "yes";
        lines.append(POP3HostToStr(source));
    }
    setSources(lines);
    // The limit is for the whole run, not for each source. The first server uses up the two
    // seconds, so the second is reported without being tried, and with a different message.
    const CheckRun result = run({"--json", "--timeout", "2"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("quillet-check: 127.0.0.1: the time limit of 2 s ran out while reading it"))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("quillet-check: localhost: not read: the time limit of 2 s had run out"))
        << result.err.toStdString();
    // A limit that is not a number is refused as a wrong option, with 2 instead of the 1 of a
    // failed source.
    EXPECT_EQ(run({"--timeout", "soon"}).exitCode, 2);
}

TEST_F(QuilletCheckTest, NoActiveSourceSaysSo)
{
    setSources({pop3(server.password(), "no")});
    const CheckRun result = run();
    // Having nothing to read is told apart from a failed source, which gives 1.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("You have not defined any mail agents or POP3 servers to receive messages."));
}

TEST_F(QuilletCheckTest, ACaFileThatIsNoRegularFileIsNotReadAndSaysWhy)
{
    // /dev/zero can be opened but never ends, so a program that tried to read it whole would not
    // come back. The fixture's own --ca-file is left out here so that this is the only one given.
    const CheckRun result = run({"--json", "--ca-file", "/dev/zero"}, false);
    EXPECT_EQ(result.exitCode, 1);
    // Not even the Maildir is read, unlike with an unreadable CaFile setting, where the other
    // sources still run.
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("quillet-check: --ca-file /dev/zero cannot be used: it is not a regular file"))
        << result.err.toStdString();
}

TEST_F(QuilletCheckTest, ANulInARowOfTheSourcesFileHidesNoRowAfterIt)
{
    RPOP3Host express;
    express.Id = AgentIdExpress;
    express.Name = "Outlook Express";
    express.Active = "no";
    QString inactiveBadPort = pop3("pw", "no", "old.example");
    // The separators around the number make sure that only the Port field is replaced.
    inactiveBadPort.replace(QString(FieldSeparator) + QString::number(server.plainPort()) + QString(FieldSeparator),
                            QString(FieldSeparator) + "x" + QString(FieldSeparator));
    // The file is put together by hand as bytes, with the line ends of a store, so that the NUL
    // lands in the middle of the second row.
    QByteArray bytes = POP3HostToStr(express).toUtf8() + "\r\n";
    // The length is given because the text holds a NUL, at which a count by the constructor would
    // stop: 45 bytes of fields and separators plus the line end make 47. The literal is split so
    // that the digits after \0 and the B after \x03 are not taken as part of the escapes.
    bytes += QByteArray("0101001xyz\x03"
                        "Broken\x03pop.example\x03"
                        "1\0"
                        "10\x03me\x03pw\x03yes\x03\r\n",
                        47);
    bytes += inactiveBadPort.toUtf8() + "\r\n" + pop3(server.password(), "yes").toUtf8() + "\r\n";
    QFile file(state.SourceListPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is buffered; the program is another process and would otherwise find
    // an incomplete file.
    file.close();

    const CheckRun result = run();
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(
        "quillet-check: pop3.vdb: line 2 is damaged (its last field lacks its end mark), so it is not read"))
        << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("old.example")) << "an inactive row is not read, whatever its Port";
    // The Maildir's row is inactive, so these seven are the server's, from the fourth row: the
    // damaged second row did not hide it.
    EXPECT_EQ(objects(result.out).size(), 7) << result.err.toStdString();
}

} // namespace

namespace {

// The same mailbox read over IMAP gives the same lines as over POP3, and the run changes nothing
// there, even for a source whose Likely spam the window moves to Junk after each check.
TEST_F(QuilletCheckTest, ReadsAnImapSourceAsThePop3OneAndChangesNothingThere)
{
    const CheckRun overPop3 = run();
    ASSERT_EQ(overPop3.exitCode, 0) << overPop3.err.toStdString();

    QStringList settings;
    LoadStore(state.SettingsPath, settings);
    SetSourceProtocol(settings, "0102003abc", SourceProtocol::Imap);
    // Turned on to show that the headless check leaves the mailbox alone even so.
    SetImapMoveSpam(settings, "0102003abc", true);
    SaveStore(state.SettingsPath, settings);
    QStringList sources;
    LoadStore(state.SourceListPath, sources);
    RPOP3Host imap;
    // SetUp puts the server's row last, so this changes only its port and keeps its Id, under
    // which the protocol was just stored.
    StrToPOP3Host(sources.last(), imap);
    imap.Port = server.imapPort(); // STARTTLS, the port's default
    sources.last() = POP3HostToStr(imap);
    setSources(sources);
    // Taken after the POP3 run and after the stores were rewritten, so any difference found later
    // comes from the IMAP run alone.
    const QStringList flagsBefore = server.messageFlags();
    const QByteArray before = folderDigest();

    const CheckRun overImap = run();
    ASSERT_EQ(overImap.exitCode, 0) << overImap.err.toStdString();
    const QList<QJsonObject> imapLines = objects(overImap.out), pop3Lines = objects(overPop3.out);
    ASSERT_EQ(imapLines.size(), pop3Lines.size());
    // The server's lines alone: the Maildir's agent dates its messages when they are read.
    for (qsizetype i = 0; i < imapLines.size(); ++i)
        for (const QString& key : pop3Lines[i]["source"] == AgentIdExpress ? QStringList() : pop3Lines[i].keys())
            EXPECT_EQ(imapLines[i][key], pop3Lines[i][key]) << i << " " << key.toStdString();
    // Progress goes to standard error even when the run succeeds, which keeps standard output free
    // for the JSON lines.
    EXPECT_TRUE(overImap.err.contains("Reading 127.0.0.1")) << overImap.err.toStdString();
    EXPECT_EQ(server.messageFlags(), flagsBefore);
    // Several of the messages are sorted as spam, so a move would have put them into Junk.
    EXPECT_EQ(server.messageCount(QString(), "Junk"), 0);
    EXPECT_EQ(server.messages().size(), 7);
    EXPECT_EQ(folderDigest(), before);
}

// A spool that another program holds locked fails as that source, with the lock as its reason,
// once; the other sources are still read.
TEST_F(QuilletCheckTest, ALockedSpoolIsTheFailureOfItsSourceWithTheLockNamed)
{
    const QString spool = folder.filePath("spool");
    // The "From " line in front turns a bare message into a valid mbox spool with one message.
    ASSERT_TRUE(writeFileBytes(
        spool, corpusMessage("agents/plain.eml").prepend("From someone@example.org Mon Dec 14 10:00:00 2026\n")));
    // The lock names this test's own process, which is alive for the whole run, so it cannot pass
    // for one left behind by a program that has ended.
    ASSERT_TRUE(writeFileBytes(spool + ".lock", QByteArray::number(qint64(::getpid())) + '\n'));
    QStringList settings;
    LoadStore(state.SettingsPath, settings);
    SetSetting(settings, SettingKeys::MailSpoolPath, spool);
    SaveStore(state.SettingsPath, settings);
    RPOP3Host outlook;
    outlook.Id = AgentIdOutlook;
    outlook.Active = "yes";
    // The row has no Name, yet the report calls the source MS Outlook, so that name comes from the
    // agent's Id.
    setSources({POP3HostToStr(outlook), pop3(server.password(), "yes")});

    const CheckRun result = run();
    EXPECT_EQ(result.exitCode, 1);
    // Only this source's lines are kept, so a size of 1 below proves that the failure is reported
    // once.
    const QStringList lines = QString::fromUtf8(result.err)
                                  .split('\n', Qt::SkipEmptyParts)
                                  .filter(QRegularExpression("^quillet-check: MS Outlook"));
    ASSERT_EQ(lines.size(), 1) << result.err.toStdString();
    // The first arg() fills both places marked %1, the spool and its lock file; the second fills
    // in the process id.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("quillet-check: MS Outlook: The mailbox \"%1\" is locked by another "
                                                   "program: its lock file %1.lock (made by process %2)")
                                        .arg(spool)
                                        .arg(::getpid())))
        << lines[0].toStdString();
    // All seven of the server's messages, read although the source before it failed.
    EXPECT_EQ(objects(result.out).size(), 7) << result.err.toStdString();
}

} // namespace
