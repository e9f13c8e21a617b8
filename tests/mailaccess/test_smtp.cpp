// The SMTP session against a real submission server on loopback (aiosmtpd, delivering into a
// Maildir that the test reads).
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/MailDelivery.h"
#include "mailaccess/MimeReader.h"
#include "mailaccess/Sendmail.h"
#include "mailaccess/SmtpSession.h"

#include "support/SmtpTestServer.h"

#include <QSslSocket>
#include <gtest/gtest.h>

namespace {

// Builds the pair a session needs: the envelope address and the finished message, whose To header
// carries the same address. An empty name is allowed and gives a bare address in that header. The
// check is an EXPECT because the ASSERT macros need a function returning void, so a failed
// composition is reported but the message is still returned.
SmtpMessage composed(const QString& name, const QString& address, const QString& subject)
{
    OutgoingMail mail;
    mail.fromName = QStringLiteral("Eva Sender");
    mail.fromAddress = QStringLiteral("eva@example.org");
    mail.toName = name;
    mail.toAddress = address;
    mail.subject = subject;
    // SMTP ends a message at a line holding a single dot, so the sender doubles a leading dot and
    // the receiver removes one: ".a line" travels as "..a line". A slip on either side would
    // change this body.
    mail.body = QStringLiteral("Our new tag is blue heron.\r\n.a line that starts with a dot\r\n");
    QByteArray content;
    SendOutcome outcome;
    EXPECT_TRUE(ComposeMail(mail, content, outcome)) << outcome.error.toStdString();
    return {address, content};
}

// Gives settings that work with the given server; tests then spoil one value to provoke a failure.
// Call it after start(), as the tests do, because the port and the certificate file are read at
// once.
SmtpSettings settingsFor(const SmtpTestServer& server, MailEncryption encryption)
{
    SmtpSettings s;
    s.host = server.host();
    s.port = server.port();
    s.encryption = encryption;
    s.login = server.user();
    s.password = server.password();
    // The same address as the From header in composed(), so the envelope sender and the visible
    // sender agree.
    s.from = QStringLiteral("eva@example.org");
    s.caCertificates = CaFileCertificates(server.caFile());
    return s;
}

// Finds the first line starting with the name, in any letter case, and returns its value with the
// case kept, or an empty array when there is none. Only that one line is read, so a folded header
// would lose its continuation.
QByteArray header(const QByteArray& message, const QByteArray& name)
{
    const QByteArray key = '\n' + name.toLower() + ": ";
    // The line feed put in front lets the very first header match as well. It also shifts
    // positions by one, which the - 1 below takes back: for "To: a\n" the key has 5 characters and
    // is found at 0, so the value starts at 0 + 5 - 1 = 4, the "a".
    const qsizetype at = ('\n' + message).toLower().indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size() - 1;
    return message.mid(start, message.indexOf('\n', start) - start).trimmed();
}

} // namespace

// Two contacts, one connection: each message arrives with its own envelope recipient, the
// headers as composed, and its dot-stuffed line back as written.
TEST(SmtpSession, DeliversEachMessageToItsRecipientOverStartTlsAndTlsOnConnect)
{
    for (const auto mode : {SmtpTestServer::Mode::StartTls, SmtpTestServer::Mode::Tls}) {
        SCOPED_TRACE(mode == SmtpTestServer::Mode::Tls ? "TLS on connect" : "STARTTLS");
        SmtpTestServer server(mode);
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        SmtpSession session(
            settingsFor(server, mode == SmtpTestServer::Mode::Tls ? MailEncryption::Tls : MailEncryption::StartTls));
        const SmtpResult result =
            session.send({composed(QStringLiteral("Anna Berg"), QStringLiteral("anna@example.org"),
                                   QStringLiteral("Anti-spam tag change notification")),
                          composed(QString(), QStringLiteral("bob@example.net"),
                                   QStringLiteral("Anti-spam tag change notification"))});
        EXPECT_EQ(result.outcome, SmtpResult::Done) << result.error.toStdString() << server.log().toStdString();
        // One flag for each message, in the order they were passed.
        EXPECT_EQ(result.sent, (QList<bool>{true, true}));

        const QList<QByteArray> arrived = server.messages();
        ASSERT_EQ(arrived.size(), 2) << server.log().toStdString();
        QStringList recipients;
        for (const QByteArray& m : arrived) {
            recipients.append(QString::fromUtf8(header(m, "Delivered-To")));
            EXPECT_EQ(header(m, "From"), "Eva Sender <eva@example.org>");
            EXPECT_EQ(header(m, "Subject"), "Anti-spam tag change notification");
            // These two values differ from run to run, so only their presence is checked.
            EXPECT_FALSE(header(m, "Message-Id").isEmpty());
            EXPECT_FALSE(header(m, "Date").isEmpty());
            EXPECT_EQ(ReadMimeMessage(m).body,
                      QStringLiteral("Our new tag is blue heron.\r\n.a line that starts with a dot\r\n"));
        }
        // The order in which the stored messages are read need not be the order of sending, so the
        // recipients are sorted before they are compared.
        recipients.sort();
        EXPECT_EQ(recipients, (QStringList{"anna@example.org", "bob@example.net"}));
        for (const QByteArray& m : arrived) {
            const QByteArray to = header(m, "To");
            // The first form is the recipient with a name, the second the one composed with an
            // empty name.
            EXPECT_TRUE(to == "Anna Berg <anna@example.org>" || to == "bob@example.net") << to.constData();
        }
    }
}

// What the user is told when the server cannot be used: the login refused, a certificate no
// one trusts, a trusted certificate that changed. Nothing arrives, and no password goes out
// before the server is trusted.
TEST(SmtpSession, ClearReasonsWhenTheServerCannotBeUsed)
{
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Each case alters one thing in settings that otherwise work. The last case alters nothing and
    // must succeed, which shows that the failures before it come from the altered value and not
    // from the server.
    const struct
    {
        const char* name;
        std::function<void(SmtpSettings&)> change;
        SmtpResult::Outcome outcome;
        const char* says;
        bool loginRefused;
        CertificateRefusal::Kind certificate;
    } cases[] = {
        {"wrong password", [](SmtpSettings& s) { s.password = QStringLiteral("wrong"); }, SmtpResult::Failed,
         "refused the login \"alice@example.org\"", true, CertificateRefusal::None},
        {"untrusted certificate", [](SmtpSettings& s) { s.caCertificates.clear(); }, SmtpResult::Failed,
         "is not trusted", false, CertificateRefusal::Untrusted},
        {"TLS on connect to a STARTTLS port", [](SmtpSettings& s) { s.encryption = MailEncryption::Tls; },
         SmtpResult::Failed, "TLS failure", false, CertificateRefusal::None},
        {"the right password", [](SmtpSettings&) {}, SmtpResult::Done, "", false, CertificateRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSettings settings = settingsFor(server, MailEncryption::StartTls);
        settings.timeoutMs = 10000;
        // The change has to be made before the session is built from these settings.
        c.change(settings);
        SmtpSession session(settings);
        const SmtpResult result = session.send({composed(QString(), QStringLiteral("anna@example.org"), c.name)});
        EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.says))) << result.error.toStdString();
        // The two refusals are reported apart, so a caller can tell a wrong password from a
        // certificate problem without reading the text. An untrusted certificate leaves
        // loginRefused false, as the session ends before the login.
        EXPECT_EQ(result.loginRefused, c.loginRefused);
        EXPECT_EQ(result.certificate.kind, c.certificate);
        if (c.outcome != SmtpResult::Done) {
            // A message gets its flag even when the session fails before any mail is handed over.
            EXPECT_EQ(result.sent, QList<bool>{false});
            EXPECT_TRUE(result.error.contains(server.host()) || result.error.contains(QStringLiteral("localhost")));
        }
    }
    // All four cases share one server, so this count covers the three failures too.
    EXPECT_EQ(server.messages().size(), 1) << "only the message with the right password arrived";

    // The certificate the user trusted for sending covers its trust errors, and only it.
    SmtpSettings pinned = settingsFor(server, MailEncryption::StartTls);
    // With the authority gone, the server's certificate is untrusted again, and the first try is
    // meant to fail.
    pinned.caCertificates.clear();
    SmtpSession firstTry(pinned);
    const SmtpResult refused = firstTry.send({composed(QString(), QStringLiteral("anna@example.org"), "x")});
    // The next step copies the certificate out of this refusal, so going on without one would make
    // the rest meaningless.
    ASSERT_EQ(refused.certificate.kind, CertificateRefusal::Untrusted);
    // The refusal carries the certificate itself. Pinning it lets the second session through
    // although the list of authorities is still empty.
    pinned.pinnedCertificate = refused.certificate.certificate;
    SmtpSession secondTry(pinned);
    EXPECT_EQ(secondTry.send({composed(QString(), QStringLiteral("anna@example.org"), "pinned")}).outcome,
              SmtpResult::Done);
    // One message from the table above and one from the pinned session; the refused first try
    // added nothing.
    EXPECT_EQ(server.messages().size(), 2);
}

// A server that takes the data and never answers: Cancel ends the session (within the grace a
// message already handed over gets), and the message counts as not sent.
TEST(SmtpSession, CancelEndsASessionWithAStalledServer)
{
    SmtpTestServer server;
    server.setStallOnData(true);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    SmtpSession session(settingsFor(server, MailEncryption::StartTls));
    // Set before send(), which returns only when the session is over, so the cancel has to come
    // from a callback during the wait. Waiting for the stall also ensures that the first message
    // is already being handed over when the cancel arrives.
    server.whenStalled([&session] { session.cancel(); });
    const SmtpResult result = session.send({composed(QString(), QStringLiteral("anna@example.org"), "one"),
                                            composed(QString(), QStringLiteral("bob@example.org"), "two")});
    EXPECT_EQ(result.outcome, SmtpResult::Cancelled) << result.error.toStdString();
    // The first message was under way and the second had not been started, yet both get an entry
    // and the same reason.
    EXPECT_EQ(result.sent, (QList<bool>{false, false}));
    EXPECT_EQ(result.reasons, (QStringList{"sending was cancelled", "sending was cancelled"}));
    EXPECT_TRUE(server.messages().isEmpty());
}

// The same stall without Cancel ends at the time-out it was given.
TEST(SmtpSession, ASilentServerEndsTheSessionAtItsTimeOut)
{
    SmtpTestServer server;
    server.setStallOnData(true);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    SmtpSettings settings = settingsFor(server, MailEncryption::StartTls);
    // Short enough to keep the test quick, and the error text must show it converted: 300 ms reads
    // as 0.3 seconds.
    settings.timeoutMs = 300;
    SmtpSession session(settings);
    const SmtpResult result = session.send({composed(QString(), QStringLiteral("anna@example.org"), "one")});
    EXPECT_EQ(result.outcome, SmtpResult::Failed);
    EXPECT_TRUE(result.error.contains(QStringLiteral("did not answer within 0.3 seconds")))
        << result.error.toStdString();
    // The reason given for the message differs from the error of the session: its data went out,
    // but no confirmation came back, so it is reported as unconfirmed.
    EXPECT_EQ(result.reasons, QStringList{"the server did not confirm that it took the message"});
}

// Without encryption the session goes only to a server on this computer; elsewhere the
// settings are refused before anything is sent.
TEST(SmtpSession, PlainOnlyOnLoopback)
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Only the encryption differs from the other tests; login and password are still filled in.
    SmtpSession session(settingsFor(server, MailEncryption::None));
    EXPECT_EQ(session.send({composed(QString(), QStringLiteral("anna@example.org"), "plain")}).outcome,
              SmtpResult::Done);
    EXPECT_EQ(server.messages().size(), 1);

    // This check works on the entered settings alone and opens no connection, so the host need not
    // exist.
    SmtpServer elsewhere{
        QStringLiteral("smtp.example.org"), 25,       MailEncryption::None, QStringLiteral("eva"), QStringLiteral("pw"),
        QStringLiteral("eva@example.org"),  QString()};
    EXPECT_TRUE(SmtpServerProblem(elsewhere).contains(QStringLiteral("only to a server on this computer")));
    // Nothing but the host changes between the two checks, so the host alone decides. An empty
    // string means that the settings are accepted.
    elsewhere.host = QStringLiteral("localhost");
    EXPECT_EQ(SmtpServerProblem(elsewhere), QString());
}
