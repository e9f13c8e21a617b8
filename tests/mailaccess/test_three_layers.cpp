// The same real-world message read through each kind of source gives the same fields, as far
// as each source carries them: POP3 (scripted server), the Maildir layer and the mbox layer.
#include "mailaccess/MapiMail.h"
#include "mailaccess/OutlookMail.h"
#include "mailaccess/Pop3Mail.h"
#include "support/AgentStores.h"
#include "support/FakePop3Server.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray dataFile(const char* name)
{
    return readFileBytes(QStringLiteral(QUILLET_TEST_DATA "/") + QLatin1String(name));
}

struct Expected
{
    const char* file;
    QString fromAddress, fromName, bodyContains;
    int attachments;
};

void PrintTo(const Expected& e, std::ostream* out)
{
    *out << e.file;
}

class ThreeLayers : public ::testing::TestWithParam<Expected>
{
};

// The message served by a scripted POP3 server, delivered to a Maildir and to an mbox spool,
// and read from each.
void readThroughEachLayer(const QByteArray& raw, TMailUnitList& pop3, TMailUnitList& mapi, TMailUnitList& outlook)
{
    FakePop3Server server({raw});
    Pop3Settings settings;
    settings.host = server.host();
    settings.port = server.port();
    settings.login = QStringLiteral("user");
    settings.password = QStringLiteral("pass");
    ASSERT_TRUE(ReceivePOP3Mail(pop3, settings).done());
    QTemporaryDir dir;
    AgentPaths paths;
    paths.maildir = dir.filePath(QStringLiteral("Maildir"));
    paths.mailSpool = dir.filePath(QStringLiteral("spool"));
    ASSERT_TRUE(makeMaildir(paths.maildir));
    deliverToMaildir(paths.maildir, raw, 1765700000, 1);
    ASSERT_TRUE(writeFileBytes(paths.mailSpool, mboxEntry(raw, "MAILER-DAEMON", QDateTime::currentDateTime())));
    ASSERT_TRUE(ReceiveMapiMail(mapi, paths));
    ASSERT_TRUE(ReceiveOutlookMail(outlook, paths));
}

TEST_P(ThreeLayers, GiveTheSameFields)
{
    const Expected& e = GetParam();
    const QByteArray raw = dataFile(e.file);

    TMailUnitList pop3, mapi, outlook;
    readThroughEachLayer(raw, pop3, mapi, outlook);
    ASSERT_EQ(pop3.size(), 1);
    ASSERT_EQ(mapi.size(), 1);
    ASSERT_EQ(outlook.size(), 1);
    EXPECT_EQ(pop3[0].FromAddress, e.fromAddress);
    EXPECT_EQ(pop3[0].FromName, e.fromName);
    EXPECT_TRUE(pop3[0].Body.contains(e.bodyContains)) << pop3[0].Body.toStdString();
    // Simple MAPI gives the name as the address when there is no address.
    EXPECT_EQ(mapi[0].FromAddress, e.fromAddress.isEmpty() ? e.fromName : e.fromAddress);
    EXPECT_EQ(mapi[0].Attachments, e.attachments ? QString::number(e.attachments) : QString());
    // Outlook's SenderName falls back to the address.
    EXPECT_EQ(outlook[0].FromName, e.fromName.isEmpty() ? e.fromAddress : e.fromName);
    for (const TMailUnit* unit : {&mapi[0], &outlook[0]}) {
        EXPECT_EQ(unit->Subject, pop3[0].Subject);
        EXPECT_EQ(unit->Body, pop3[0].Body);
    }
    EXPECT_EQ(mapi[0].FromName, e.fromName);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ThreeLayers,
    ::testing::Values(
        Expected{"inline-text-with-filename.eml", "petra@example.com", "Petra Lang", "Tag: walnussbrot", 1},
        Expected{"bounce-quoted-name.eml", "", "Mail Delivery System", "could not be delivered", 0},
        Expected{"undisclosed-group-from.eml", "", "", "This week in the club.", 0},
        Expected{"nul-in-body.eml", "gw@example.org", "Old Gateway", "padded\r\nTag: walnussbrot after the NUL", 0},
        Expected{"mixed-attachments.eml", "carl@example.net", "Carl Jones", "<p>See the <b>report</b>.</p>", 3},
        // The mbox quotes both body lines that begin with "From "; the text comes back as sent.
        Expected{"from-lines-in-body.eml", "kassenwart@verein.example", "Kassenwart",
                 "From the desk of the treasurer:\r\nthe accounts for 2026 are closed.\r\n\r\nFrom January on", 0}));

} // namespace

// A body of several megabytes is made text, and in the Maildir layer passed on as UTF-8 and read
// back, a slice at a time: every layer gives it whole, with no character cut where slices meet
// (the five letters first put a pair of surrogates and a character of several bytes across).
TEST(ThreeLayers, GiveALargeBodyWhole)
{
    const int lines = 500000;
    const QByteArray raw =
        "From: Petra Lang <petra@example.com>\r\nSubject: large\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
        "xxxxx"
        + QByteArray("\xf0\x9f\x98\x80\xc3\xbc\r\n").repeated(lines);
    const QString body = QStringLiteral("xxxxx") + QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xbc\r\n").repeated(lines);

    TMailUnitList pop3, mapi, outlook;
    readThroughEachLayer(raw, pop3, mapi, outlook);
    for (const TMailUnitList* list : {&pop3, &mapi, &outlook}) {
        SCOPED_TRACE(list == &pop3 ? "POP3" : list == &mapi ? "Maildir" : "mbox");
        ASSERT_EQ(list->size(), 1);
        EXPECT_EQ(list->at(0).Body.size(), body.size());
        EXPECT_TRUE(list->at(0).Body == body);
    }
}
