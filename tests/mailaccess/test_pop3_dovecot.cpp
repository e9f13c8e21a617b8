// Retrieval and deletion against a real dovecot on loopback, over STLS, implicit TLS and, where the
// server offers no TLS at all, a plain session.
#include "mailaccess/Pop3Mail.h"
#include "records/QuilletError.h"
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
        setPop3ExtraCaCertificates(server.caCertificates());
        setPop3TestImplicitTlsPort(server.tlsPort());
    }
    void TearDown() override
    {
        setPop3ExtraCaCertificates({});
        setPop3TestImplicitTlsPort(0);
    }

    bool receive(TMailUnitList& list, int port, QString* failure = nullptr,
                 const QString& password = QString())
    {
        return ReceivePOP3Mail(list, port, server.host(), server.user(),
                               password.isEmpty() ? server.password() : password, nullptr, failure);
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

TEST_F(Pop3Dovecot, DeletesEveryMessageWithAChosenId)
{
    const QByteArray shared = "Message-ID: <shared@x>\n";
    server.addMessage(shared + "Subject: one\n\nfirst\n");
    server.addMessage("Message-ID: <keep@x>\nSubject: two\n\nsecond\n");
    server.addMessage("Subject: three, no id\n\nthird\n");
    server.addMessage(shared + "Subject: four\n\nfourth\n");
    server.addMessage("Message-ID: <gone@x>\nSubject: five\n\n.leading dot\n");

    EXPECT_TRUE(DeletePOP3Mail({QStringLiteral("<shared@x>"), QStringLiteral("<gone@x>"), QString()},
                               server.tlsPort(), server.host(), server.user(), server.password()));
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].contains("Subject: two"));
    EXPECT_TRUE(left[1].contains("Subject: three"));

    EXPECT_TRUE(DeletePOP3Mail({QStringLiteral("<nobody@x>")}, server.plainPort(), server.host(),
                               server.user(), server.password()));
    EXPECT_EQ(server.messages().size(), 2);
}

TEST_F(Pop3Dovecot, RefusedLoginFailsRetrievalAndThrowsFromDeletion)
{
    server.addMessage("Message-ID: <a@x>\nSubject: a\n\nx\n");
    TMailUnitList list;
    QString failure;
    EXPECT_FALSE(receive(list, server.plainPort(), &failure, QStringLiteral("wrong")));
    EXPECT_TRUE(failure.startsWith(QLatin1String("login refused"))) << failure.toStdString();
    EXPECT_THROW(DeletePOP3Mail({QStringLiteral("<a@x>")}, server.plainPort(), server.host(), server.user(),
                                QStringLiteral("wrong")),
                 QuilletError);
    EXPECT_EQ(server.messages().size(), 1);
}

// Without trusting the test CA the certificate does not verify: no fallback to plain, and the
// password never reaches the server.
TEST_F(Pop3Dovecot, UnverifiedCertificateFailsWithoutSendingThePassword)
{
    setPop3ExtraCaCertificates({});
    for (int port : {server.plainPort(), server.tlsPort()}) {
        TMailUnitList list;
        QString failure;
        EXPECT_FALSE(receive(list, port, &failure));
        EXPECT_TRUE(failure.startsWith(QLatin1String("TLS failure"))) << failure.toStdString();
    }
    EXPECT_FALSE(server.log().contains(QLatin1String("Login: user=")));
    EXPECT_FALSE(server.log().contains(QLatin1String("auth failed")));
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

    struct Way { const char* name; int port; Pop3Encryption encryption; };
    for (const Way& way : {Way{"STLS", server.plainPort(), Pop3Encryption::StartTls},
                           Way{"TLS on connect", server.tlsPort(), Pop3Encryption::Tls}}) {
        SCOPED_TRACE(way.name);
        const QSslCertificate first = server.serverCertificate();
        Pop3Security security;
        security.encryption = way.encryption;
        auto receive = [&](QString& failure, CertificateRefusal& refusal) {
            TMailUnitList list;
            const bool read = ReceivePOP3Mail(list, way.port, server.host(), server.user(), server.password(),
                                              nullptr, &failure, security, &refusal);
            return read ? int(list.size()) : -1;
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
        EXPECT_TRUE(failure.contains(QLatin1String("certificate has changed since it was trusted"))) << failure.toStdString();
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
    QString failure;
    CertificateRefusal refusal;
    Pop3Security security;
    EXPECT_FALSE(ReceivePOP3Mail(list, server.plainPort(), server.host(), server.user(), server.password(), nullptr,
                                 &failure, security, &refusal));
    EXPECT_EQ(refusal.kind, CertificateRefusal::Untrusted) << failure.toStdString();

    security.caCertificates = server.caCertificates();
    EXPECT_TRUE(ReceivePOP3Mail(list, server.plainPort(), server.host(), server.user(), server.password(), nullptr,
                                &failure, security))
        << failure.toStdString();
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
    QString failure;
    ASSERT_TRUE(ReceivePOP3Mail(list, server.plainPort(), server.host(), server.user(), server.password(),
                                nullptr, &failure))
        << failure.toStdString() << server.log().toStdString();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Subject, QStringLiteral("one"));
    EXPECT_EQ(list[1].MessageId, QStringLiteral("<two@x>"));
    EXPECT_TRUE(list[1].Body.startsWith(QLatin1String(".dot-stuffed"))) << list[1].Body.toStdString();

    EXPECT_TRUE(DeletePOP3Mail({QStringLiteral("<two@x>")}, server.plainPort(), server.host(), server.user(),
                               server.password()));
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
