// "Move to Junk folder" of the Likely spam and the move after each check, over scripted
// sources: which rows go to which server, what stays and what the user is told.
#include "IncomingFakes.h"
#include "incoming/IncomingCommands.h"
#include "incoming/IncomingTexts.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/ImapMail.h"
#include "records/Settings.h"
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace IncomingTexts;
using namespace Box;

// A message as an IMAP check of source id leaves it: its source named, its key kept.
TMailUnit imapMessage(const QString& host, const QString& id, const QString& sourceId, int uid)
{
    // The source id, not the host, ties the message to its account and so to the protocol set for
    // it.
    TMailUnit unit = message(host, id);
    unit.Reserved1 = sourceId;
    // The key becomes text such as "imap:7:11" for uid 11, the form in which the move calls below
    // are logged.
    unit.Reserved2 = ImapMessageKey{7, quint32(uid)}.toString();
    return unit;
}

// The commands work on the state and fakes of IncomingFixture. As a base class it is constructed
// before the commands member, which takes references to its parts.
class JunkMoveTest : public ::testing::Test, public IncomingFixture
{
protected:
    JunkMoveTest()
    {
        state.SourceList = {pop3Line("imap.example", "yes", "idImap", "Work"), pop3Line("pop.example")};
        SetSourceProtocol(state.SettingsList, "idImap", SourceProtocol::Imap);
    }
    // m0, m2, m3 on the IMAP source; m1 on the POP3 one.
    void fourSpam()
    {
        // The POP3 row names its source but gets no IMAP key, so it can be ticked yet has nothing
        // to be moved by.
        TMailUnit pop = message("pop.example", "m1");
        pop.Reserved1 = "idpop.example";
        setCategory(ViewKind::Spam,
                    {imapMessage("imap.example", "m0", "idImap", 11), pop,
                     imapMessage("imap.example", "m2", "idImap", 12), imapMessage("imap.example", "m3", "idImap", 13)});
    }
    FakeList& spamList() { return screen.fake(ViewKind::Spam); }
    // Keeps only the source calls and the loading notice from the log, in the order they happened.
    QStringList sourceCalls() { return log.filter(QRegularExpression("^(move|delete|loading|close)")); }

    IncomingCommands commands{state, dialogs, access, screen, screen};
};

TEST_F(JunkMoveTest, RefusalsChangeNothing)
{
    // An empty list and a list with nothing ticked are refused with different texts, so both are
    // tried.
    setCategory(ViewKind::Spam, {});
    commands.moveToJunk();
    fourSpam();
    commands.moveToJunk();
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindMistake, TitleRestricted, NothingToMove},
                                           {KindMistake, TitleRestricted, NoneSelectedToMove}}));
    EXPECT_TRUE(sourceCalls().isEmpty());
    EXPECT_EQ(ids(state.SpamList), (QStringList{"m0", "m1", "m2", "m3"}));
}

TEST_F(JunkMoveTest, EnabledOnlyWhileATickedRowComesFromAnImapSource)
{
    fourSpam();
    struct
    {
        const char* name;
        QList<int> ticked;
        bool imapSource;
        bool enabled;
    } cases[] = {
        {"nothing ticked", {}, true, false},
        {"a POP3 row alone", {1}, true, false},
        {"an IMAP row", {2}, true, true},
        {"IMAP and POP3 rows", {1, 3}, true, true},
        {"the source is POP3 again", {0, 2}, false, false},
    };
    // The list is shared by all cases, so earlier ticks are cleared each time. The protocol is set
    // anew as well: in the last case the same IMAP rows are ticked, but their source now counts as
    // POP3 and the command must be off.
    for (const auto& c : cases) {
        SetSourceProtocol(state.SettingsList, "idImap", c.imapSource ? SourceProtocol::Imap : SourceProtocol::Pop3);
        spamList().setAllChecked(false);
        for (int row : c.ticked)
            spamList().setChecked(row, true);
        EXPECT_EQ(commands.canMoveToJunk(), c.enabled) << c.name;
    }
}

TEST_F(JunkMoveTest, MovedRowsLeaveTheListAndTheOthersStayWithTheirReasons)
{
    fourSpam();
    // Makes the fake source keep m3 and give this reason, while it lets m0 and m2 go.
    access.staysAtSource["m3"] = "the folder changed since the check (UIDVALIDITY); check messages again";
    spamList().tick({0, 1, 2, 3});
    commands.moveToJunk();

    // One call carries all three keys of the source, and m1 is not sent anywhere. The loading
    // notice surrounds the call.
    EXPECT_EQ(sourceCalls(), (QStringList{"loading " + MovingLoading,
                                          "move junk imap.example [imap:7:11,imap:7:12,imap:7:13]", "close loading"}));
    EXPECT_EQ(ids(state.SpamList), (QStringList{"m1", "m3"}));
    // The rows on screen and the state's list must stay the same, as a row number is used for
    // both.
    EXPECT_EQ(spamList().messages, state.SpamList);
    // The 4 counts the ticked rows, including m1, which was not sent. The reasons follow the order
    // of the rows.
    EXPECT_EQ(dialogs.shown,
              (QList<Shown>{{KindMistake, TitleRestricted,
                             notAllMoved(4, {stayedNotImap("Subject m1", "pop.example"),
                                             stayedAt("Subject m3", "imap.example",
                                                      "the folder changed since the check (UIDVALIDITY); check "
                                                      "messages again")})}}));
    EXPECT_FALSE(QFile::exists(state.HoldListPath)); // nothing is put on hold by a move
}

TEST_F(JunkMoveTest, EveryTickedRowMovedNamesTheFolderAndLeavesNoCopyOnHold)
{
    fourSpam();
    const QString kept = MailUnitToStr(message("elsewhere", "k"));
    // The hold list starts with a foreign message and a copy of m2, the row about to be moved.
    // Only the copy may go.
    SaveStore(state.HoldListPath, {kept, MessageRecordLine(state.SpamList[2])});
    access.junkFolder = "Spam";
    spamList().tick({2});
    commands.moveToJunk();

    EXPECT_EQ(ids(state.SpamList), (QStringList{"m0", "m1", "m3"}));
    EXPECT_EQ(dialogs.shown, (QList<Shown>{{KindInfo, TitleCompleted, movedToJunk("Spam")}}));
    QStringList held;
    LoadStore(state.HoldListPath, held);
    EXPECT_EQ(held, QStringList{kept});
}

TEST_F(JunkMoveTest, CheckMovesTheLikelySpamOfSourcesThatAskAndReportsWhatStayed)
{
    state.SourceList = {pop3Line("imap.example", "yes", "idImap", "Work"),
                        pop3Line("other.example", "yes", "idOther", "Home"), pop3Line("pop.example")};
    for (const char* id : {"idImap", "idOther"})
        SetSourceProtocol(state.SettingsList, id, SourceProtocol::Imap);
    SetImapMoveSpam(state.SettingsList, "idImap", true); // Home keeps its spam in its inbox
    SetSetting(state.SettingsList, SettingKeys::Password, "tulip");
    // The subject contains the password "tulip", so this message counts as tagged and must be left
    // out of the move although its source asks for one.
    TMailUnit tagged = imapMessage("imap.example", "tagged", "idImap", 1);
    tagged.Subject = "a tulip";
    access.mailboxes["imap.example"] = {tagged, imapMessage("imap.example", "s1", "idImap", 2),
                                        imapMessage("imap.example", "s2", "idImap", 3)};
    access.mailboxes["other.example"] = {imapMessage("other.example", "o1", "idOther", 4)};
    access.mailboxes["pop.example"] = {message("pop.example", "p1")};
    access.staysAtSource["s2"] = "the server refused: NO [OVERQUOTA]";
    commands.check();

    // Uids 2 and 3 are the spam of Work. Neither its tagged message with uid 1 nor anything from
    // Home is moved.
    EXPECT_EQ(log.filter(QRegularExpression("^move")), QStringList{"move junk imap.example [imap:7:2,imap:7:3]"});
    EXPECT_EQ(ids(state.TaggedList), QStringList{"tagged"});
    EXPECT_EQ(ids(state.SpamList), (QStringList{"s2", "o1", "p1"}));
    // Four likely-spam messages were found and s1 was moved, so the caption has to be counted
    // after the move.
    EXPECT_EQ(screen.captions["actLetters_Spam"], "Likely spam : 3");
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The report names the source Work, not its host, and gives the server's reason for s2.
    EXPECT_EQ(dialogs.shown[0].text,
              FailedSourcesIntro + "\nWork: " + notMovedAfterCheck("Subject s2", "the server refused: NO [OVERQUOTA]"));
}

} // namespace
