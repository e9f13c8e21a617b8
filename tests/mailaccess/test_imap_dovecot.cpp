// The IMAP session against a real dovecot on loopback, over STARTTLS and TLS at once: a check
// marks nothing read, deletion takes exactly the chosen UIDs, and the Junk move lands in Junk.
#include "mailaccess/ImapMail.h"
#include "support/DovecotServer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, since a fatal check needs a function that returns void. A
// fixture that cannot be opened is thus reported by name.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUILLET_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The indices are places in the list a check returned, not UIDs, so a caller makes sure of the
// list's size first. The key of each message is parsed out of its Reserved2, and the keys come
// back in the order of the indices.
QList<ImapMessageKey> keysOf(const TMailUnitList& list, std::initializer_list<int> indices)
{
    QList<ImapMessageKey> keys;
    for (int i : indices) {
        ImapMessageKey key;
        EXPECT_TRUE(ImapMessageKey::parse(list[i].Reserved2, key)) << list[i].Reserved2.toStdString();
        keys << key;
    }
    return keys;
}

class ImapDovecot : public ::testing::Test
{
protected:
    void start(bool specialUse = true)
    {
        // Set before the server starts, so that it comes up with or without special-use folders as
        // asked.
        server.setSpecialUse(specialUse);
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
    }

    TMailUnitList check(int port)
    {
        TMailUnitList list;
        const MailSessionResult result = ReceiveIMAPMail(list, server.imapSettings(port));
        // The server's log goes into the failure text, since the client's reason alone seldom
        // shows what dovecot objected to.
        EXPECT_TRUE(result.done()) << result.failure.toStdString() << server.log().toStdString();
        EXPECT_TRUE(result.skipped.isEmpty()) << result.skipped.join(QLatin1Char('\n')).toStdString();
        return list;
    }

    DovecotServer server;
};

TEST_F(ImapDovecot, ACheckReadsEveryMessageAndMarksNoneRead)
{
    start();
    const char* files[] = {"alternative-qp.eml", "base64-latin1.eml", "mixed-attachments.eml",
                           "plain-8bit-undeclared.eml"};
    for (const char* file : files)
        server.addMessage(fixture(QString::fromUtf8(file)));
    server.setFlags(1, QStringLiteral("F")); // flagged by another program: kept as it is
    // Taken before the first check, as the state that both checks together must leave as it was.
    const QStringList before = server.messageFlags();

    // Both rounds read the same mailbox. The second must find the same four messages in the same
    // order, which also shows that the first took nothing away.
    for (int port : {server.imapPort(), server.imapTlsPort()}) {
        SCOPED_TRACE(port == server.imapPort() ? "STARTTLS" : "TLS at once");
        const TMailUnitList list = check(port);
        ASSERT_EQ(list.size(), 4);
        EXPECT_EQ(list[0].MessageId, QStringLiteral("<alt.1@example.org>"));
        EXPECT_EQ(list[1].Subject, QStringLiteral("Ihre Bestellung für Köln"));
        EXPECT_TRUE(list[2].Body.contains(QLatin1String("<b>report</b>")));
        EXPECT_EQ(list[3].FromName, QStringLiteral("Dieter"));
        EXPECT_EQ(list[3].Source, server.host());
        for (const TMailUnit& unit : list)
            EXPECT_TRUE(unit.Reserved2.startsWith(QLatin1String("imap:")));
    }
    const QStringList after = server.messageFlags();
    EXPECT_EQ(after, before);
    for (const QString& flags : after)
        EXPECT_FALSE(flags.contains(QLatin1Char('S'))) << "a check marked a message read";
    // One login for each port. The STARTTLS port counts only if its login line names TLS too, so a
    // login sent before the upgrade would leave the sum at 1.
    int tlsLogins = 0;
    for (const QString& line : server.log().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("imap-login: Info: Login: user=<alice>"))
            && line.contains(QLatin1String("TLS")))
            ++tlsLogins;
    EXPECT_EQ(tlsLogins, 2) << server.log().toStdString();
}

// Another program marked a message deleted without expunging it: deleting two others leaves it.
TEST_F(ImapDovecot, DeletionRemovesExactlyTheChosenUids)
{
    start();
    // All four share one Message-ID, so only the UID can tell them apart; the number in the
    // subject shows afterwards which ones stayed.
    for (int i = 1; i <= 4; ++i)
        server.addMessage("Message-ID: <same@x>\nSubject: m" + QByteArray::number(i) + "\n\nbody\n");
    TMailUnitList list = check(server.imapTlsPort());
    ASSERT_EQ(list.size(), 4);
    // The index counts from 0, so this is m2. It is marked after the check and is not among the
    // messages to delete.
    server.setFlags(1, QStringLiteral("T"));

    // Places 0 and 3 are m1 and m4, which leaves m2 and m3 between them.
    const MailSessionResult result = DeleteIMAPMail(keysOf(list, {0, 3}), server.imapSettings(server.imapTlsPort()));
    ASSERT_TRUE(result.done()) << result.failure.toStdString();
    EXPECT_EQ(result.deleted, (QList<bool>{true, true}));
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].contains("Subject: m2"));
    EXPECT_TRUE(left[1].contains("Subject: m3"));
    // With m1 gone, m2 has moved from place 1 to place 0 and still carries its mark. A plain
    // EXPUNGE would have taken it along with the chosen two.
    EXPECT_EQ(server.messageFlags().value(0), QStringLiteral("T"));

    // Asked again: they are gone, nothing else goes.
    const MailSessionResult again = DeleteIMAPMail(keysOf(list, {0}), server.imapSettings(server.imapPort()));
    // A UID that is no longer there counts as deleted, so asking twice gives the same answer; the
    // count of 2 shows that no other message was taken in its place.
    EXPECT_EQ(again.deleted, QList<bool>{true});
    EXPECT_EQ(server.messageCount(), 2);
}

TEST_F(ImapDovecot, JunkMoveLandsInTheJunkFolder)
{
    for (const bool specialUse : {true, false}) {
        SCOPED_TRACE(specialUse ? "the server's \\Junk folder" : "no Junk folder yet");
        // Each round has a server of its own, because the move changes the mailbox and may leave a
        // Junk folder behind. The fixture's server is not started here.
        DovecotServer fresh;
        fresh.setSpecialUse(specialUse);
        QString error;
        ASSERT_TRUE(fresh.start(&error)) << error.toStdString();
        for (int i = 1; i <= 3; ++i)
            fresh.addMessage("Subject: s" + QByteArray::number(i) + "\n\nbody\n");
        TMailUnitList list;
        ASSERT_TRUE(ReceiveIMAPMail(list, fresh.imapSettings(fresh.imapTlsPort())).done());
        ASSERT_EQ(list.size(), 3);
        // The empty folder name leaves the choice of folder to the session. Place 1 is s2, so a
        // message on either side must stay.
        const MailSessionResult moved =
            MoveIMAPMail(keysOf(list, {1}), QString(), fresh.imapSettings(fresh.imapTlsPort()));
        ASSERT_TRUE(moved.done()) << moved.failure.toStdString() << fresh.log().toStdString();
        // For a move, deleted tells that the message left the folder it was in; where it went is
        // in folder.
        EXPECT_EQ(moved.deleted, QList<bool>{true});
        EXPECT_EQ(moved.folder, QStringLiteral("Junk"));
        EXPECT_EQ(fresh.messageCount(QString(), QStringLiteral("Junk")), 1);
        const QList<QByteArray> left = fresh.messages();
        ASSERT_EQ(left.size(), 2);
        EXPECT_TRUE(left[0].contains("Subject: s1"));
        EXPECT_TRUE(left[1].contains("Subject: s3"));
    }
}

TEST_F(ImapDovecot, RefusedLoginAndUntrustedCertificateFail)
{
    start();
    ImapSettings wrong = server.imapSettings(server.imapTlsPort());
    wrong.password = QStringLiteral("not it");
    TMailUnitList list;
    MailSessionResult result = ReceiveIMAPMail(list, wrong);
    EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
    EXPECT_TRUE(result.failure.startsWith(QLatin1String("login refused"))) << result.failure.toStdString();

    ImapSettings untrusted = server.imapSettings(server.imapPort());
    // Without its CA certificates the client has nothing that vouches for the test server, so the
    // session has to end before the password is sent.
    untrusted.security.caCertificates.clear();
    result = ReceiveIMAPMail(list, untrusted);
    EXPECT_EQ(result.status, MailSessionResult::Status::Failed);
    EXPECT_EQ(result.refusal.kind, CertificateRefusal::Untrusted) << result.failure.toStdString();
    // The log covers both attempts, so this one look shows that neither of them logged in.
    EXPECT_FALSE(server.log().contains(QLatin1String("imap-login: Info: Login: user=<alice>")));
}

} // namespace
