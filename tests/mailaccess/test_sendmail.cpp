#include "mailaccess/MimeReader.h"
#include "mailaccess/Sendmail.h"

#include "support/AgentStores.h"
#include "support/RecordingSendmail.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Keeps the line feed that ends the last header and drops the blank line, so searches cannot match
// body text. It relies on bare LF line ends; with no blank line the result is empty, since -1 + 1
// = 0.
QByteArray headerBlock(const QByteArray& message)
{
    return message.left(message.indexOf("\n\n") + 1);
}

OutgoingMail mailTo(const QString& address)
{
    OutgoingMail mail;
    mail.toAddress = address;
    mail.subject = QStringLiteral("Hello");
    mail.body = QStringLiteral("Hi");
    return mail;
}

} // namespace

TEST(Sendmail, ComposesEncodedHeadersUtf8TextAndANamedAttachment)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Rechnung M\u00e4rz.pdf"));
    ASSERT_TRUE(writeFileBytes(file, agentMessage(QStringLiteral("plain.eml"))));
    OutgoingMail mail;
    mail.toName = QStringLiteral("J\u00f6rg M\u00fcller");
    mail.toAddress = QStringLiteral("joerg.mueller@example.de");
    mail.subject = QStringLiteral("Gr\u00fc\u00dfe \u2013 bitte lesen");
    // CRLF goes in, the composed message must hold no CR at all, and the reader must give CRLF
    // back, so the line ends are converted once in each direction.
    mail.body = QStringLiteral("Zeile eins\r\nZeile zwei mit \u00fc\r\n");
    mail.attachments = {file};

    QByteArray message;
    SendOutcome outcome;
    ASSERT_TRUE(ComposeMail(mail, message, outcome));
    const QByteArray headers = headerBlock(message);
    // Plain char may be signed, and then a byte such as 0xC3 would be negative and pass the
    // comparison; the cast prevents that.
    for (const char c : headers)
        ASSERT_LT(uchar(c), 0x80) << "raw 8-bit byte in the headers:\n" << headers.constData();
    EXPECT_FALSE(headers.contains("\nFrom:")) << "sendmail supplies the sender";
    EXPECT_TRUE(headers.contains("joerg.mueller@example.de"));
    EXPECT_TRUE(message.contains("charset=utf-8"));
    EXPECT_FALSE(message.contains('\r'));

    const MimeContent read = ReadMimeMessage(message);
    EXPECT_EQ(read.subject, mail.subject);
    EXPECT_EQ(read.body, mail.body);
    EXPECT_EQ(read.attachmentCount, 1);
    // 54 bytes encode to 72 characters without padding, and the first 60 stand for 45 bytes. That
    // is shorter than the 76 characters MIME allows on a base64 line.
    EXPECT_TRUE(message.contains(agentMessage(QStringLiteral("plain.eml")).left(54).toBase64().left(60)));
    // Named by the last part of its path, in the encoded form for non-ASCII file names.
    EXPECT_FALSE(message.contains(dir.path().toUtf8()));
    EXPECT_TRUE(message.contains("filename*=") || message.contains("filename=\"=?")) << message.constData();
}

// Nothing the caller passes may add a recipient or a header of its own.
TEST(Sendmail, RefusesAddressesThatAreNotOneMailbox)
{
    const char* refused[] = {
        "",
        "a@example.org, b@example.org",
        "a@example.org\nBcc: c@example.org",
        "Anna <a@example.org>",
        "undisclosed-recipients:;",
    };
    for (const char* address : refused) {
        QByteArray message;
        SendOutcome outcome;
        EXPECT_FALSE(ComposeMail(mailTo(QString::fromUtf8(address)), message, outcome)) << address;
        EXPECT_EQ(outcome.status, SendOutcome::BadAddress) << address;
    }

    // Line breaks in the name or subject do not make composing fail, unlike those in an address.
    // The message must still be built, with no new header line starting inside either value.
    OutgoingMail sneaky = mailTo(QStringLiteral("a@example.org"));
    sneaky.toName = QStringLiteral("Anna\r\nBcc: c@example.org");
    sneaky.subject = QStringLiteral("Hi\nBcc: d@example.org");
    QByteArray message;
    SendOutcome outcome;
    ASSERT_TRUE(ComposeMail(sneaky, message, outcome));
    EXPECT_FALSE(headerBlock(message).contains("\nBcc:")) << message.constData();
}

TEST(Sendmail, HandsTheMessageToStandardInputAndTakesTheExitStatus)
{
    const struct
    {
        int status;
        bool sent;
    } cases[] = {{0, true}, {1, false}, {75, false}};
    for (const auto& c : cases) {
        // A fresh recorder for each status makes call number 1 the call of this case.
        RecordingSendmail sendmail;
        sendmail.setExitStatuses({c.status});
        const SendOutcome outcome = SendWithSendmail(sendmail.path(), mailTo(QStringLiteral("tom@example.net")));
        EXPECT_EQ(outcome.sent(), c.sent) << c.status;
        EXPECT_EQ(outcome.error.isEmpty(), c.sent) << c.status;
        ASSERT_EQ(sendmail.callCount(), 1);
        // With -t sendmail takes the recipients from the headers, so the address is absent from
        // the command line; -i stops a line holding a single dot from ending the message.
        EXPECT_EQ(sendmail.arguments(1), QStringList({QStringLiteral("-t"), QStringLiteral("-i")}));
        EXPECT_TRUE(sendmail.message(1).contains("To: tom@example.net\n"));
    }

    QTemporaryDir dir;
    const SendOutcome missing =
        SendWithSendmail(dir.filePath(QStringLiteral("no-sendmail")), mailTo(QStringLiteral("tom@example.net")));
    EXPECT_EQ(missing.status, SendOutcome::Failed);
    EXPECT_FALSE(missing.error.isEmpty());
}

// The windows repaint while the mail program takes its time.
TEST(Sendmail, ASlowMailProgramKeepsTheEventLoopTurning)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("slow-sendmail"));
    // The script stores its input beside itself before it sleeps, so the message file is complete
    // by the time it exits.
    ASSERT_TRUE(writeFileBytes(program, "#!/bin/sh\ncat > \"$(dirname \"$0\")/message\"\nsleep 0.3\n"));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    int fired = 0;
    QTimer ticker;
    // The test runs no event loop of its own, so the ticks can come only from one turning inside
    // SendWithSendmail. The 0.3 s sleep leaves room for about 30 ticks of 10 ms; asking for just
    // two tolerates a busy machine.
    QObject::connect(&ticker, &QTimer::timeout, [&fired] { ++fired; });
    ticker.start(10);
    const SendOutcome outcome = SendWithSendmail(program, mailTo(QStringLiteral("tom@example.net")));
    EXPECT_TRUE(outcome.sent()) << outcome.error.toStdString();
    EXPECT_GT(fired, 1);
    EXPECT_TRUE(readFileBytes(dir.filePath(QStringLiteral("message"))).contains("To: tom@example.net\n"));
}
