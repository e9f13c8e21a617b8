/*
 * Runs ReceiveMapiMail, DeleteMapiMail, SendMapiMail and the SimpleMapi calls on a temporary
 * Maildir, with a recording program in place of sendmail. AgentPaths carries these locations into
 * the code, and the fixture fills it in before each test. Message ids are the unique parts of the
 * Maildir file names, so what deliver() returns can be compared directly with the received list or
 * with a fresh scan after a deletion. A layer session runs from logon through find, read and free
 * to logoff, where the id found last is the seed of the next search.
 */
#include "mailaccess/MapiLayer.h"
#include "mailaccess/MapiMail.h"

#include "platform/EventTurns.h"
#include "support/AgentStores.h"
#include "support/RecordingSendmail.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class MapiMailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A subfolder, so that attachments and other test files placed in dir stay outside the
        // Maildir.
        root = dir.filePath(QStringLiteral("Maildir"));
        ASSERT_TRUE(makeMaildir(root));
        paths.maildir = root;
        // The fixture creates no file of this name, which leaves the Maildir as the one place with
        // mail.
        paths.mailSpool = dir.filePath(QStringLiteral("no-spool"));
        paths.sendmail = sendmail.path();
    }

    // Delivers the messages, the last one first, one second apart; returns their ids in
    // delivery order.
    QStringList deliver(const QStringList& files)
    {
        QStringList ids;
        // Three files are written with the times ...002, ...001, ...000, so the order of creation
        // is the reverse of the delivery order and cannot stand in for it. Prepending turns the
        // ids round again. The index is signed, so an empty list ends the loop at once.
        for (qsizetype i = files.size() - 1; i >= 0; --i)
            ids.prepend(deliverToMaildir(root, agentMessage(files[i]), 1765700000 + i, 100));
        return ids;
    }

    // Clears only the messages; the three folders stay, because without them the Maildir would no
    // longer count as present.
    void emptyMaildir() const
    {
        for (const QString& sub : {QStringLiteral("new"), QStringLiteral("cur")})
            for (const QString& name : QDir(root + QLatin1Char('/') + sub).entryList(QDir::Files))
                QFile::remove(root + QLatin1Char('/') + sub + QLatin1Char('/') + name);
    }

    // The five are copies of one message and differ only in their ids, so a deletion that compared
    // contents could not pick the right ones.
    QStringList fiveMessages() { return deliver(QStringList(5, QStringLiteral("plain.eml"))); }

    // Scans the disk afresh instead of asking the mail functions under test. It covers new/ and
    // cur/, and the ids carry no flags, so a message that was marked as read in between still
    // compares equal.
    QStringList remainingIds() const
    {
        QStringList ids;
        for (const MaildirStore::Entry& entry : MaildirStore(root).scan())
            ids.append(entry.uniqueName);
        return ids;
    }

    QTemporaryDir dir;
    QString root;
    RecordingSendmail sendmail;
    AgentPaths paths;
};

QStringList messageIds(const TMailUnitList& list)
{
    QStringList ids;
    for (const TMailUnit& unit : list)
        ids.append(unit.MessageId);
    return ids;
}

TMailUnit outgoing(const QString& to, const QString& subject)
{
    TMailUnit unit;
    unit.Source = QStringLiteral("msexpress");
    unit.SenderAddress = to;
    unit.SenderName = QStringLiteral("Anna Berg");
    unit.Subject = subject;
    unit.Body = QStringLiteral("First line\r\nSecond line");
    return unit;
}

} // namespace

TEST_F(MapiMailTest, ReceiveReadsEveryMessageInDeliveryOrderAndMarksItSeen)
{
    const QStringList ids = deliver(sampleMessageFiles());
    TMailUnitList list;
    // The two clock readings bracket the call. With the second of slack allowed below, a date cut
    // to whole seconds still falls inside.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(ReceiveMapiMail(list, paths));
    const QDateTime after = QDateTime::currentDateTime();

    // An assertion that ends the test, since the fixed indexes below would run past the end of a
    // shorter list.
    ASSERT_EQ(messageIds(list), ids);
    for (const TMailUnit& unit : list) {
        EXPECT_EQ(unit.Source, QStringLiteral("msexpress"));
        EXPECT_TRUE(unit.SenderAddress.isEmpty() && unit.SenderName.isEmpty() && unit.Category.isEmpty());
        // The moment of reading, not the Date header (all of which lie days back).
        EXPECT_TRUE(unit.Date >= before.addMSecs(-1000) && unit.Date <= after.addMSecs(1000))
            << unit.Date.toString().toStdString();
    }
    EXPECT_EQ(list[0].FromAddress, QStringLiteral("anna.berg@example.org"));
    EXPECT_EQ(list[0].FromName, QStringLiteral("Anna Berg"));
    EXPECT_EQ(list[0].Subject, QStringLiteral("Lunch on Thursday?"));
    // Body lines end in CR LF, and a body line that begins with "From " arrives without a quote
    // sign.
    EXPECT_TRUE(list[0].Body.contains(QStringLiteral("opened last week.\r\n\r\nFrom what I hear")));
    EXPECT_EQ(list[0].Attachments, QString());

    // In received mail Attachments is the number of files as text, and empty when there are none.
    // In outgoing mail the same field is a file path.
    EXPECT_EQ(list[1].Attachments, QStringLiteral("2"));
    EXPECT_EQ(list[1].Subject, QStringLiteral("Your invoice and delivery note \u2013 order 58213"));

    // An originator with a name and no address: the name in both fields.
    EXPECT_EQ(list[2].FromName, QStringLiteral("Mail Delivery System"));
    EXPECT_EQ(list[2].FromAddress, QStringLiteral("Mail Delivery System"));

    // Names and subjects arrive as decoded Unicode text, not in their encoded header form.
    EXPECT_EQ(list[3].FromName, QStringLiteral("J\u00f6rg M\u00fcller"));
    EXPECT_EQ(list[3].Subject, QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln"));
    // This body is handed over with its markup.
    EXPECT_TRUE(list[3].Body.startsWith(QStringLiteral("<html>"))) << list[3].Body.toStdString();

    // Without an originator both fields stay empty and the message is still listed.
    EXPECT_TRUE(list[4].FromAddress.isEmpty() && list[4].FromName.isEmpty());

    // Marking as read moves the file from new/ to cur/ and adds ":2,S". The unique part stays the
    // same, which is why the second reading below can expect the same ids.
    EXPECT_TRUE(QDir(root + QStringLiteral("/new")).isEmpty());
    for (const QString& id : ids)
        EXPECT_TRUE(QFile::exists(root + QStringLiteral("/cur/") + id + QStringLiteral(":2,S"))) << id.toStdString();

    // Read again: the same ids, appended after what the list held.
    ASSERT_TRUE(ReceiveMapiMail(list, paths));
    EXPECT_EQ(messageIds(list.mid(5)), ids);
}

TEST_F(MapiMailTest, EmptyInboxLeavesTheListAsItWas)
{
    // One entry is put in beforehand, so the test can tell a list left alone from one that was
    // cleared. Having no mail counts as success.
    TMailUnitList list(1);
    list[0].Subject = QStringLiteral("already there");
    EXPECT_TRUE(ReceiveMapiMail(list, paths));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Subject, QStringLiteral("already there"));
}

TEST_F(MapiMailTest, MissingMaildirIsNotInstalled)
{
    deliver({QStringLiteral("plain.eml")});
    // Only tmp/ goes and the message stays in new/. The failures below therefore come from the
    // incomplete Maildir, not from a lack of mail.
    ASSERT_TRUE(QDir(root + QStringLiteral("/tmp")).removeRecursively());
    TMailUnitList list;
    EXPECT_FALSE(ReceiveMapiMail(list, paths));
    EXPECT_TRUE(list.isEmpty());
    // The id is that of an existing message, so a deletion that did not check the folders first
    // would find and remove it.
    EXPECT_FALSE(DeleteMapiMail({remainingIds()}, paths));
    EXPECT_FALSE(SendMapiMail({outgoing(QStringLiteral("a@example.org"), QStringLiteral("x"))}, paths));
    // The send is refused before the mail program is started.
    EXPECT_EQ(sendmail.callCount(), 0);
    EXPECT_EQ(remainingIds().size(), 1);

    // With the Maildir gone, even in the middle of a session, every call of the layer fails with 1.
    ASSERT_TRUE(makeMaildir(root));
    SimpleMapi mapi(paths);
    LHANDLE session = 0;
    ASSERT_EQ(mapi.MAPILogon(0, nullptr, nullptr, MAPI_USE_DEFAULT, 0, &session), SUCCESS_SUCCESS);
    // The logon succeeded while the folders existed; an open session must not hide that they are
    // gone now.
    ASSERT_TRUE(QDir(root).removeRecursively());
    // One byte more than the longest id, for the terminating zero.
    char id[MapiMessageIdLength + 1] = {};
    MapiMessage* message = nullptr;
    MapiMessage empty;
    LHANDLE another = 0;
    EXPECT_EQ(mapi.MAPILogon(0, nullptr, nullptr, MAPI_USE_DEFAULT, 0, &another), 1u);
    EXPECT_EQ(mapi.MAPIFindNext(session, 0, nullptr, "", MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID, 0, id), 1u);
    EXPECT_EQ(mapi.MAPIReadMail(session, 0, "x", MAPI_SUPPRESS_ATTACH, 0, &message), 1u);
    EXPECT_EQ(mapi.MAPIDeleteMail(session, 0, "x", 0, 0), 1u);
    EXPECT_EQ(mapi.MAPISendMail(session, 0, &empty, 0, 0), 1u);
    EXPECT_EQ(mapi.MAPILogoff(session, 0, 0, 0), 1u);
}

// A message that vanished between the search and the read cannot be read; the search goes on
// past it, and every read buffer is given back once.
TEST_F(MapiMailTest, LayerSkipsAVanishedMessageAndCountsBuffers)
{
    const QStringList ids = deliver({QStringLiteral("plain.eml"), QStringLiteral("two-attachments.eml")});
    SimpleMapi mapi(paths);
    LHANDLE session = 0;
    ASSERT_EQ(mapi.MAPILogon(0, nullptr, nullptr, MAPI_USE_DEFAULT, 0, &session), SUCCESS_SUCCESS);
    char id[MapiMessageIdLength + 1] = {};
    // An empty seed starts the search at the first message; an id as seed continues after that
    // message.
    ASSERT_EQ(mapi.MAPIFindNext(session, 0, nullptr, "", MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID, 0, id),
              SUCCESS_SUCCESS);
    EXPECT_EQ(QString::fromUtf8(id), ids[0]);
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/new/") + ids[0]));

    MapiMessage* message = nullptr;
    // The failed read hands out no buffer: the count further down is 1 after the next read, not 2.
    EXPECT_EQ(mapi.MAPIReadMail(session, 0, id, MAPI_SUPPRESS_ATTACH, 0, &message), MAPI_E_INVALID_MESSAGE);
    // The next call writes its result into id, so the seed has to be a copy and not the same
    // memory. The id still works as a seed although its file is gone.
    const QByteArray seed(id);
    ASSERT_EQ(mapi.MAPIFindNext(session, 0, nullptr, seed.constData(), MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID, 0, id),
              SUCCESS_SUCCESS);
    EXPECT_EQ(QString::fromUtf8(id), ids[1]);
    ASSERT_EQ(mapi.MAPIReadMail(session, 0, id, MAPI_SUPPRESS_ATTACH, 0, &message), SUCCESS_SUCCESS);
    // The files are counted even though MAPI_SUPPRESS_ATTACH was passed.
    EXPECT_EQ(message->nFileCount, 2u);
    EXPECT_EQ(mapi.outstandingBuffers(), 1);
    EXPECT_EQ(mapi.MAPIFreeBuffer(message), SUCCESS_SUCCESS);
    // Freeing the same pointer again is refused, and the count stays at 0 instead of dropping
    // below it.
    EXPECT_EQ(mapi.MAPIFreeBuffer(message), MAPI_E_FAILURE);
    EXPECT_EQ(mapi.outstandingBuffers(), 0);
    const QByteArray last(id);
    EXPECT_EQ(mapi.MAPIFindNext(session, 0, nullptr, last.constData(), MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID, 0, id),
              MAPI_E_NO_MESSAGES);
    EXPECT_EQ(mapi.MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);
}

// The walk restarts from the first message after each deletion; whichever two of five are
// asked for, in either order, exactly those go.
TEST_F(MapiMailTest, DeleteRemovesExactlyTheListedMessagesInAnyOrder)
{
    // The loops cover the 20 ordered pairs, so both ids[1], ids[3] and ids[3], ids[1] are tried
    // against a walk that goes in delivery order.
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 5; ++b) {
            if (a == b)
                continue;
            // The previous pair left three messages; each round has to start from all five.
            emptyMaildir();
            QStringList ids = fiveMessages();
            ASSERT_TRUE(DeleteMapiMail({ids[a], ids[b]}, paths));
            // The higher index goes first so that the lower one still fits. For 1 and 3, removing
            // 1 first would move the old entry 3 to place 2.
            ids.removeAt(qMax(a, b));
            ids.removeAt(qMin(a, b));
            EXPECT_EQ(remainingIds(), ids) << "deleting " << a << " and " << b;
        }
    }
}

// The walk keeps what it has read instead of comparing every message again after each
// deletion; whatever the selection and its order, exactly the listed messages go.
TEST_F(MapiMailTest, DeleteOfManyRemovesExactlyTheListedOnesWhateverTheirOrder)
{
    // The ids depend only on the times and numbers passed in, so they are the same at each
    // delivery. That lets the cases be built once, before the loop delivers again; the assertion
    // in the loop checks it.
    const QStringList all = deliver(QStringList(12, QStringLiteral("plain.eml")));
    auto pick = [&all](std::initializer_list<int> positions) {
        QStringList ids;
        for (int p : positions)
            ids.append(all[p]);
        return ids;
    };
    QStringList reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    // Repeated ids count once: the scattered case lists seven but names five messages, so seven of
    // the twelve stay. An empty id and an id of no message are passed over without making the call
    // fail.
    const struct
    {
        const char* name;
        QStringList ids;
    } cases[] = {
        {"every one, in order", all},
        {"every one, last first", reversed},
        {"every other one", pick({1, 3, 5, 7, 9, 11})},
        {"the first ones, backwards", pick({4, 3, 2, 1, 0})},
        {"the last ones", pick({9, 10, 11})},
        {"scattered and repeated", pick({7, 0, 7, 2, 11, 5, 0})},
        {"with ids of no message", pick({6, 1}) + QStringList{QString(), QStringLiteral("1765700000.M1P1.elsewhere")}},
    };
    for (const auto& c : cases) {
        emptyMaildir();
        const QStringList ids = deliver(QStringList(12, QStringLiteral("plain.eml")));
        ASSERT_EQ(ids, all);
        ASSERT_TRUE(DeleteMapiMail(c.ids, paths)) << c.name;
        QStringList kept;
        for (const QString& id : all)
            if (!c.ids.contains(id))
                kept.append(id);
        EXPECT_EQ(remainingIds(), kept) << c.name;
    }
}

// The windows repaint while a long deletion runs: the event loop turns between messages.
TEST_F(MapiMailTest, TheEventLoopTurnsBetweenTheMessagesOfADeletion)
{
    const QStringList ids = deliver(QStringList(12, QStringLiteral("plain.eml")));
    // Ten of the twelve are listed, so the last two have to be left at the end.
    QStringList listed = ids.mid(0, 10);
    std::reverse(listed.begin(), listed.end()); // the first message matches the last entry
    const EventTurns::Permit every(0);
    // Stays -1 if the timer does not fire during the deletion, and then the lower bound below
    // fails.
    qsizetype seen = -1;
    // A timer with no delay fires at the next turn of the event loop. The test itself does not run
    // the loop, so only a turn inside DeleteMapiMail can fire it. A count from 3 to 11 means that
    // some deletions were done and others still to come.
    QTimer::singleShot(0, [&] { seen = remainingIds().size(); });
    ASSERT_TRUE(DeleteMapiMail(listed, paths));
    EXPECT_LT(seen, 12) << "the timer ran only after the work had begun";
    EXPECT_GT(seen, 2) << "the timer ran before the work was done";
    EXPECT_EQ(remainingIds(), ids.mid(10));
}

TEST_F(MapiMailTest, DeleteWithNoMatchingIdDeletesNothing)
{
    const QStringList ids = fiveMessages();
    // Ids that match nothing are no error, while an empty list of ids is one.
    EXPECT_TRUE(DeleteMapiMail({QStringLiteral("1765700000.M1P1.elsewhere"), QString()}, paths));
    EXPECT_EQ(remainingIds(), ids);
    EXPECT_FALSE(DeleteMapiMail({}, paths));
    EXPECT_EQ(remainingIds(), ids);
}

TEST_F(MapiMailTest, SendGoesOnAfterAFailedSendAndReportsIt)
{
    const TMailUnitList list = {outgoing(QStringLiteral("first@example.org"), QStringLiteral("One")),
                                outgoing(QStringLiteral("second@example.org"), QStringLiteral("Two"))};
    // The failure comes first in one round and last in the other, so a result taken from only one
    // of the two sends would be wrong in one round.
    for (const QList<int>& statuses : {QList<int>{75, 0}, QList<int>{0, 75}}) {
        // A new recorder for each round, so that the calls count from 1 again.
        RecordingSendmail recorder;
        recorder.setExitStatuses(statuses);
        paths.sendmail = recorder.path();
        EXPECT_FALSE(SendMapiMail(list, paths));
        ASSERT_EQ(recorder.callCount(), 2);
        EXPECT_TRUE(recorder.message(1).contains("To: Anna Berg <first@example.org>"));
        EXPECT_TRUE(recorder.message(2).contains("To: Anna Berg <second@example.org>"));
        EXPECT_TRUE(recorder.message(2).contains("Subject: Two"));
    }
    // The last recorder went out of scope with the loop, so the path has to lead back to the one
    // in the fixture.
    paths.sendmail = sendmail.path();
    EXPECT_TRUE(SendMapiMail(list, paths));
    EXPECT_FALSE(SendMapiMail({}, paths));
    // Both calls come from the successful send; the empty list fails without starting the program.
    EXPECT_EQ(sendmail.callCount(), 2);
}

TEST_F(MapiMailTest, SendAttachesTheFileUnderItsOwnName)
{
    // The blank in the name shows whether the file name is quoted in the header.
    const QString file = dir.filePath(QStringLiteral("report 2026.txt"));
    ASSERT_TRUE(writeFileBytes(file, "figures\n"));
    TMailUnit withFile = outgoing(QStringLiteral("a@example.org"), QStringLiteral("Report"));
    withFile.Attachments = file;
    const TMailUnit without = outgoing(QStringLiteral("b@example.org"), QStringLiteral("Plain"));
    ASSERT_TRUE(SendMapiMail({withFile, without}, paths));

    const QByteArray attached = sendmail.message(1);
    EXPECT_TRUE(attached.contains("multipart/mixed"));
    EXPECT_TRUE(attached.contains("filename=\"report 2026.txt\"")) << attached.constData();
    EXPECT_TRUE(attached.contains(QByteArray("figures\n").toBase64()));
    EXPECT_FALSE(sendmail.message(2).contains("multipart"));

    // A file that is not there fails that send only.
    withFile.Attachments = dir.filePath(QStringLiteral("gone.pdf"));
    EXPECT_FALSE(SendMapiMail({withFile, without}, paths));
    // Two sends from the first call and one from the second: the message with the missing file did
    // not reach the mail program.
    EXPECT_EQ(sendmail.callCount(), 3);
}

// Only regular files within the size limit are read, opened without blocking; the others are
// named with their reason and the rest of the Maildir is read.
TEST_F(MapiMailTest, HostileFilesInNewAreSkippedByName)
{
    const QStringList ids = deliver({QStringLiteral("plain.eml")});
    // The three times lie before 1765700000, so these files come first in delivery order and the
    // reader has to get past them to reach the good message.
    const QString fifo = root + QStringLiteral("/new/1765600000.M1P1.fifo");
    const QString zero = root + QStringLiteral("/new/1765600001.M1P1.zero");
    const QString huge = root + QStringLiteral("/new/1765600002.M1P1.huge");
    // An ordinary open for reading would wait here for a writer that does not come.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link leads to a device that yields bytes without end, so reading up to the end would not
    // finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 64 << 20 is 67108864, the limit named in the report; one byte more is just too large.
    ASSERT_TRUE(big.resize((64 << 20) + 1)); // sparse: no disk, no memory
    big.close();

    TMailUnitList list;
    QStringList skipped;
    // Skipped files do not make the call fail; they are told apart from the mail by the extra
    // list.
    EXPECT_TRUE(ReceiveMapiMail(list, paths, &skipped));
    EXPECT_EQ(messageIds(list), ids);
    EXPECT_EQ(skipped, (QStringList{"the message 1765600000.M1P1.fifo was skipped: it is not a regular file",
                                    "the message 1765600001.M1P1.zero was skipped: it is not a regular file",
                                    "the message 1765600002.M1P1.huge was skipped: it is larger than 67108864 bytes"}));
}

// A Maildir whose cur/ the user may not write: the mail is read, and the report says that it
// stays new, and why, once for all the messages.
TEST_F(MapiMailTest, AnUnwritableCurFolderIsReported)
{
    const QStringList ids = deliver({QStringLiteral("plain.eml"), QStringLiteral("plain.eml")});
    // QTemporaryDir opens its folder to the owner only, and the reader may run as another user who
    // has to pass through it.
    const QByteArray top = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(top.constData(), 0755), 0);
    for (const QString& sub : {QString(), QStringLiteral("/new"), QStringLiteral("/tmp"), QStringLiteral("/cur")}) {
        const QByteArray path = QFile::encodeName(root + sub);
        // Permission bits do not hold root back. Run as root, the test therefore gives the folders
        // and messages to an unprivileged user id; otherwise they already belong to the user
        // running it.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        }
        for (const QString& name : QDir(root + sub).entryList(QDir::Files)) {
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(QFile::encodeName(root + sub + u'/' + name).constData(), 65534, 65534), 0);
            }
        }
    }
    // cur/ can still be listed and entered but takes no new entry, so the move that marks a
    // message as read fails.
    ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/cur")).constData(), 0555), 0);
    const AgentPaths p = paths;
    const QString expected = QStringLiteral("2 of the messages read could not be marked as read, so they stay new: it "
                                            "cannot be moved into %1/cur: Permission denied")
                                 .arg(root);
    // The number returned tells which check failed: 1 for the reading, 2 for the ids, 3 for the
    // report. The report must be a single line although two messages are affected.
    EXPECT_EQ(RunAsOrdinaryUser([&] {
                  TMailUnitList list;
                  QStringList skipped;
                  if (!ReceiveMapiMail(list, p, &skipped))
                      return 1;
                  if (messageIds(list) != ids)
                      return 2;
                  return skipped == QStringList{expected} ? 0 : 3;
              }),
              0);
    EXPECT_EQ(QDir(root + QStringLiteral("/new")).entryList(QDir::Files).size(), 2) << "left unmarked";
    // Gives the owner write access back before the temporary folder is cleared away.
    ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/cur")).constData(), 0755), 0);
}
