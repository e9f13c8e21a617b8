// Retrieval and deletion against a real dovecot on loopback, over STLS, implicit TLS and, where the
// server offers no TLS at all, a plain session.
#include "mailaccess/Pop3Mail.h"
#include "support/DovecotServer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUILLET_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

class Pop3Dovecot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
    }

    bool receive(TMailUnitList& list, int port, QString* failure = nullptr, const QString& password = QString(),
                 bool trustCa = true)
    {
        Pop3Settings settings = server.settings(port);
        if (!password.isEmpty())
            settings.password = password;
        if (!trustCa)
            settings.security.caCertificates.clear();
        const MailSessionResult result = ReceivePOP3Mail(list, settings);
        if (failure)
            *failure = result.failure;
        return result.done();
    }

    DovecotServer server;
};

struct Expected
{
    const char* file;
    const char* messageId;
    const char* subject;
    const char* fromName;
    const char* bodyHas;
};

// Real-world shapes through the whole path: dovecot, TLS, dot-stuffing, the MIME reader.
TEST_F(Pop3Dovecot, RetrievesARealWorldMailboxOverStlsAndImplicitTls)
{
    const Expected expected[] = {
        {"alternative-qp.eml", "<alt.1@example.org>", "Grüße aus Köln and more", "Anna Müller", "Tag: käsekuchen</p>"},
        {"base64-latin1.eml", "<b64.2@shop.example>", "Ihre Bestellung für Köln", "Shop", "Tag: käsekuchen"},
        {"mixed-attachments.eml", "<mixed.3@example.net>", "Report attached", "Carl Jones", "<b>report</b>"},
        {"only-attachments.eml", "<att.4@example.net>", "Scan", "", ""},
        {"plain-8bit-undeclared.eml", "", "Grüße", "Dieter", "Grüße aus Köln"},
    };
    for (const Expected& e : expected)
        server.addMessage(fixture(QString::fromUtf8(e.file)));

    for (int port : {server.plainPort(), server.tlsPort()}) {
        SCOPED_TRACE(port == server.plainPort() ? "STLS" : "implicit TLS");
        TMailUnitList list;
        QString failure;
        ASSERT_TRUE(receive(list, port, &failure)) << failure.toStdString();
        ASSERT_EQ(list.size(), int(std::size(expected)));
        for (int i = 0; i < list.size(); ++i) {
            const Expected& e = expected[i];
            SCOPED_TRACE(e.file);
            EXPECT_EQ(list[i].Source, server.host());
            EXPECT_EQ(list[i].MessageId, QString::fromUtf8(e.messageId));
            EXPECT_EQ(list[i].Subject, QString::fromUtf8(e.subject));
            EXPECT_EQ(list[i].FromName, QString::fromUtf8(e.fromName));
            if (*e.bodyHas)
                EXPECT_TRUE(list[i].Body.contains(QString::fromUtf8(e.bodyHas))) << list[i].Body.toStdString();
            else
                EXPECT_EQ(list[i].Body, QString());
            EXPECT_NE(list[i].Date, ZeroDate());
        }
        EXPECT_EQ(list[1].SenderName, QStringLiteral("Versand Köln"));
    }
    // dovecot marks an encrypted login with "TLS" on its login line: both sessions must have it.
    int tlsLogins = 0;
    for (const QString& line : server.log().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Login: user=<alice>")) && line.contains(QLatin1String("TLS")))
            ++tlsLogins;
    EXPECT_EQ(tlsLogins, 2) << server.log().toStdString();
    EXPECT_EQ(server.messages().size(), 5); // the retrieval leaves every message on the server
}

// What the check recorded finds exactly the chosen message again: a Message-ID that another
// message reuses, or none at all, takes nothing else with it.
TEST_F(Pop3Dovecot, DeletesExactlyTheChosenMessagesByTheirUniqueIds)
{
    const QByteArray shared = "Message-ID: <shared@x>\n";
    server.addMessage(shared + "Subject: one\n\nfirst\n");
    server.addMessage("Message-ID: <keep@x>\nSubject: two\n\nsecond\n");
    server.addMessage("Subject: three, no id\n\nthird\n");
    server.addMessage(shared + "Subject: four\n\nfourth\n");
    server.addMessage("Message-ID: <gone@x>\nSubject: five\n\n.leading dot\n");

    TMailUnitList list;
    QString failure;
    ASSERT_TRUE(receive(list, server.tlsPort(), &failure)) << failure.toStdString();
    ASSERT_EQ(list.size(), 5);
    for (const TMailUnit& unit : list)
        EXPECT_FALSE(unit.Reserved2.isEmpty()) << "dovecot lists a unique id for every message";
    const QList<Pop3Message> chosen = {{list[3].MessageId, list[3].Reserved2},
                                       {list[2].MessageId, list[2].Reserved2},
                                       {list[4].MessageId, list[4].Reserved2}};
    const MailSessionResult result = DeletePOP3Mail(chosen, server.settings(server.tlsPort()));
    ASSERT_TRUE(result.done()) << result.failure.toStdString();
    EXPECT_EQ(result.deleted, (QList<bool>{true, true, true}));
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].contains("Subject: one"));
    EXPECT_TRUE(left[1].contains("Subject: two"));

    // Asked again for what is gone: nothing else goes, and the answer says why.
    const MailSessionResult again = DeletePOP3Mail(chosen.mid(0, 1), server.settings(server.plainPort()));
    EXPECT_EQ(again.deleted, QList<bool>{false});
    EXPECT_EQ(again.stayed, QStringList{QStringLiteral("<shared@x>: it is no longer on the server")});
    EXPECT_EQ(server.messages().size(), 2);
}

// Two accounts on one server: deleting one account's copy leaves the other's.
TEST_F(Pop3Dovecot, DeletesOnlyInTheChosenAccount)
{
    const QByteArray raw = "Message-ID: <both@x>\nSubject: to both\n\nhello\n";
    server.addMessage(raw);
    server.addMessage(raw, server.secondUser());
    TMailUnitList list;
    ASSERT_TRUE(ReceivePOP3Mail(list, server.settings(server.plainPort(), server.secondUser())).done());
    ASSERT_EQ(list.size(), 1);
    const MailSessionResult result = DeletePOP3Mail({{list[0].MessageId, list[0].Reserved2}},
                                                    server.settings(server.plainPort(), server.secondUser()));
    ASSERT_TRUE(result.done()) << result.failure.toStdString();
    EXPECT_EQ(server.messageCount(server.secondUser()), 0);
    EXPECT_EQ(server.messageCount(), 1);
}

TEST_F(Pop3Dovecot, RefusedLoginFailsRetrievalAndThrowsFromDeletion)
{
    server.addMessage("Message-ID: <a@x>\nSubject: a\n\nx\n");
    TMailUnitList list;
    QString failure;
    EXPECT_FALSE(receive(list, server.plainPort(), &failure, QStringLiteral("wrong")));
    EXPECT_TRUE(failure.startsWith(QLatin1String("login refused"))) << failure.toStdString();
    Pop3Settings wrong = server.settings(server.plainPort());
    wrong.password = QStringLiteral("wrong");
    const MailSessionResult result = DeletePOP3Mail({{QStringLiteral("<a@x>"), QString()}}, wrong);
    EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
    EXPECT_TRUE(result.failure.startsWith(QLatin1String("login refused"))) << result.failure.toStdString();
    EXPECT_EQ(server.messages().size(), 1);
}

// Without trusting the test CA the certificate does not verify: no fallback to plain, and the
// password never reaches the server.
TEST_F(Pop3Dovecot, UnverifiedCertificateFailsWithoutSendingThePassword)
{
    for (int port : {server.plainPort(), server.tlsPort()}) {
        TMailUnitList list;
        QString failure;
        EXPECT_FALSE(receive(list, port, &failure, QString(), false));
        EXPECT_TRUE(failure.startsWith(QLatin1String("TLS failure"))) << failure.toStdString();
    }
    EXPECT_FALSE(server.log().contains(QLatin1String("Login: user=")));
    EXPECT_FALSE(server.log().contains(QLatin1String("auth failed")));
}

// STLS chosen for the port that speaks TLS at once: the server waits for a handshake and says
// nothing, so the greeting's wait runs out and names the likely cause; nothing of the login goes.
TEST_F(Pop3Dovecot, StlsAgainstThePortOfTlsOnConnectSaysWhatToChoose)
{
    Pop3Settings settings = server.settings(server.tlsPort());
    settings.security.encryption = MailEncryption::StartTls;
    settings.limits.connectTimeoutMs = 2000;
    TMailUnitList list;
    const MailSessionResult result = ReceivePOP3Mail(list, settings);
    EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
    EXPECT_EQ(result.failure,
              QStringLiteral("the server sent no greeting in 2 seconds; a port that speaks TLS at once "
                             "stays silent until TLS begins: if this port does, choose \"TLS on connect\" "
                             "as this source's encryption"));
    EXPECT_FALSE(server.log().contains(QLatin1String("Login: user=")));
}

// A certificate exception, over STLS and over TLS on connect: the self-signed certificate is
// refused before the login, read once it is pinned, and refused again once the server's
// certificate is replaced. The certificate kept from the refusal is the one the server presented.
TEST(Pop3DovecotCertificate, SelfSignedIsRefusedThenPinnedThenRefusedWhenReplaced)
{
    DovecotServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    server.addMessage("Message-ID: <a@x>\nSubject: a\n\nx\n");
    auto logins = [&server] { return server.log().count(QLatin1String("Login: user=<alice>")); };

    struct Way
    {
        const char* name;
        int port;
        MailEncryption encryption;
    };
    for (const Way& way : {Way{"STLS", server.plainPort(), MailEncryption::StartTls},
                           Way{"TLS on connect", server.tlsPort(), MailEncryption::Tls}}) {
        SCOPED_TRACE(way.name);
        const QSslCertificate first = server.serverCertificate();
        Pop3Settings settings = server.settings(way.port);
        settings.security = Pop3Security();
        settings.security.encryption = way.encryption;
        Pop3Security& security = settings.security;
        auto receive = [&](QString& failure, CertificateRefusal& refusal) {
            TMailUnitList list;
            const MailSessionResult result = ReceivePOP3Mail(list, settings);
            failure = result.failure;
            refusal = result.refusal;
            return result.done() ? int(list.size()) : -1;
        };

        const int before = logins();
        QString failure;
        CertificateRefusal refusal;
        EXPECT_EQ(receive(failure, refusal), -1);
        EXPECT_EQ(refusal.kind, CertificateRefusal::Untrusted);
        EXPECT_EQ(refusal.certificate, first);
        EXPECT_TRUE(failure.startsWith(QLatin1String("TLS failure: the server's certificate is not trusted")))
            << failure.toStdString();
        EXPECT_EQ(logins(), before);

        security.pinnedCertificate = refusal.certificate;
        failure.clear();
        refusal = {};
        EXPECT_EQ(receive(failure, refusal), 1) << failure.toStdString();
        EXPECT_EQ(refusal.kind, CertificateRefusal::None);
        EXPECT_EQ(logins(), before + 1);

        ASSERT_TRUE(server.renewCertificate(&error)) << error.toStdString();
        EXPECT_EQ(receive(failure, refusal), -1);
        EXPECT_EQ(refusal.kind, CertificateRefusal::Changed);
        EXPECT_EQ(refusal.certificate, server.serverCertificate());
        EXPECT_NE(refusal.certificate, first);
        EXPECT_TRUE(failure.contains(QLatin1String("certificate has changed since it was trusted")))
            << failure.toStdString();
        EXPECT_EQ(logins(), before + 1);
    }
}

// A server whose certificate a private CA issued: trusted through that CA alone, and without
// it refused as untrusted (an exception could cover it).
TEST(Pop3DovecotCertificate, PrivateCaVerifiesTheServer)
{
    DovecotServer server;
    server.setPrivateCa(true);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_NE(server.caCertificates().value(0), server.serverCertificate());
    server.addMessage("Message-ID: <a@x>\nSubject: a\n\nx\n");

    TMailUnitList list;
    Pop3Settings settings = server.settings(server.plainPort());
    settings.security.caCertificates.clear();
    MailSessionResult result = ReceivePOP3Mail(list, settings);
    EXPECT_EQ(result.refusal.kind, CertificateRefusal::Untrusted) << result.failure.toStdString();

    settings.security.caCertificates = server.caCertificates();
    result = ReceivePOP3Mail(list, settings);
    EXPECT_TRUE(result.done()) << result.failure.toStdString();
    EXPECT_EQ(list.size(), 1);
}

// A server without TLS offers no STLS: the client logs in plainly and both calls work.
TEST(Pop3DovecotWithoutTls, RetrievesAndDeletesOverAPlainSession)
{
    DovecotServer server;
    server.setTls(false);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_EQ(server.tlsPort(), 0);
    server.addMessage("Message-ID: <one@x>\nSubject: one\n\nfirst\n");
    server.addMessage("Message-ID: <two@x>\nSubject: two\n\n.dot-stuffed\n");
    server.addMessage("Message-ID: <three@x>\nSubject: three\n\nthird\n");

    TMailUnitList list;
    const MailSessionResult read = ReceivePOP3Mail(list, server.settings(server.plainPort()));
    ASSERT_TRUE(read.done()) << read.failure.toStdString() << server.log().toStdString();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Subject, QStringLiteral("one"));
    EXPECT_EQ(list[1].MessageId, QStringLiteral("<two@x>"));
    EXPECT_TRUE(list[1].Body.startsWith(QLatin1String(".dot-stuffed"))) << list[1].Body.toStdString();

    EXPECT_TRUE(
        DeletePOP3Mail({{QStringLiteral("<two@x>"), list[1].Reserved2}}, server.settings(server.plainPort())).done());
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].contains("Subject: one"));
    EXPECT_TRUE(left[1].contains("Subject: three"));

    // Dovecot marks a login inside TLS with "TLS"; both sessions logged in without it.
    const QString log = server.log();
    EXPECT_EQ(log.count(QLatin1String("Login: user=<alice>")), 2) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("TLS"))) << log.toStdString();
}

} // namespace
