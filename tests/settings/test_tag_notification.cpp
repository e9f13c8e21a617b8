/*
 * Drives the tag notification command with scripted dialogs and a recording mail program in place
 * of a user and real mail. The fixture stores a tag, an agent and a three-row secure list; a test
 * changes one of these, calls inform(), and reads the boxes shown, the draft handed to the dialog
 * or the calls of the mail program. A test plays the user through onNotification, which edits the
 * draft and returns true to send; without that handler the dialog ends as if cancelled. The check
 * behind Send and the building of the messages are also tested on hand-made drafts.
 */
#include "SendingFixture.h"

#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Store.h"
#include "settings/NotificationTemplate.h"
#include "settings/TagController.h"

#include <QDir>
#include <QFile>

namespace {

// Small letters and a space: the Send check below is tried with "Blue Heron", which must not count
// as this tag.
const QString Tag = QStringLiteral("blue heron");

const Shown Restricted(const QString& text)
{
    return {Box::KindMistake, Box::TitleRestricted, text};
}
const Shown Completed(const QString& text)
{
    return {Box::KindInfo, Box::TitleCompleted, text};
}
const Shown TagMissing{Box::KindQuestion, TagNotificationText::TagMissingTitle, TagNotificationText::TagMissing};

class TagNotificationTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        setAgent(AgentIdExpress);
        SetSetting(state.SettingsList, SettingKeys::Password, Tag);
        // The blanks in rows two and three are deliberate: the dialog must get them as stored, and
        // only the finished messages have them trimmed.
        SaveStore(state.SecureListPath, {secureLine(QStringLiteral("anna@example.org"), QStringLiteral("Anna Berg")),
                                         secureLine(QStringLiteral(" bob@example.org "), QStringLiteral("  ")),
                                         secureLine(QStringLiteral("carl@example.org"), QStringLiteral(" Carl "))});
    }

    // A failed ASSERT leaves only this helper, not the test that called it. The file is closed,
    // and so written out, when it goes out of scope, before inform() reads it.
    void writeTemplate(const QByteArray& bytes)
    {
        QFile file(JoinPath(state.AppFolder, QStringLiteral("notification.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void inform()
    {
        TagNotificationController controller(state, box, settingsDialogs, screen);
        controller.inform();
    }
};

} // namespace

TEST_F(TagNotificationTest, RefusesInTheOrderOfItsChecks)
{
    // All three faults are present at first and are cured one by one. Each call adds one box, so
    // the list at the end proves the order agent, tag, secure list. The third refusal also needs
    // state.SecureList to be empty, since a missing file falls back on it.
    setAgent(QString());
    SetSetting(state.SettingsList, SettingKeys::Password, QString());
    QFile::remove(state.SecureListPath);
    inform();
    setAgent(AgentIdExpress);
    inform();
    SetSetting(state.SettingsList, SettingKeys::Password, Tag);
    inform();
    EXPECT_EQ(box.shown, (QList<Shown>{Restricted(TagNotificationText::NoAgent), Restricted(TagNotificationText::NoTag),
                                       Restricted(TagNotificationText::NoSecureList)}));
    EXPECT_EQ(settingsDialogs.notificationShown, 0);
}

TEST_F(TagNotificationTest, AStoredTagLongerThanATagMayBeIsRefusedBeforeTheTemplateIsRead)
{
    // A 1 MB template of empty blocks would otherwise repeat this tag some 36,000 times.
    QByteArray blocks;
    // One block takes 14 + 15 = 29 bytes and is added only while the size is below the limit less
    // 29. The file therefore ends just under the limit, and its size can't be the reason for a
    // refusal.
    while (blocks.size() < MaxTemplateFileSize - 29)
        blocks += "<!vrsolo=code></!vrsolo=code>";
    writeTemplate(blocks);
    for (const qsizetype length : {TagTexts::MaxTagLength + 1, qsizetype(10000)}) {
        SetSetting(state.SettingsList, SettingKeys::Password, QString(length, u't'));
        box.shown.clear();
        inform();
        EXPECT_EQ(box.shown, QList<Shown>{Restricted(TagTexts::StoredTooLong(length))});
        EXPECT_EQ(settingsDialogs.notificationShown, 0);
    }
    // The longest tag a tag may be: the template is read, and refused for what it would make.
    SetSetting(state.SettingsList, SettingKeys::Password, QString(TagTexts::MaxTagLength, u't'));
    EXPECT_THROW(inform(), QuilletError);
    EXPECT_EQ(settingsDialogs.notificationShown, 0);
}

TEST_F(TagNotificationTest, SecureListIsReadFromItsFileWhenThereIsOne)
{
    // Memory and file differ on purpose: the file's rows in the dialog show that the file wins,
    // and the second half that memory counts once the file is gone.
    state.SecureList = {secureLine(QStringLiteral("old@example.org"), QString())};
    inform();
    EXPECT_EQ(settingsDialogs.shownNotification.addresses,
              (QStringList{"anna@example.org", " bob@example.org ", "carl@example.org"}));
    EXPECT_EQ(settingsDialogs.shownNotification.names, (QStringList{"Anna Berg", "  ", " Carl "}));
    EXPECT_EQ(settingsDialogs.shownNotification.ticked, (QList<bool>{false, false, false}));

    QFile::remove(state.SecureListPath);
    state.SecureList = {secureLine(QStringLiteral("kept@example.org"), QStringLiteral("Kept"))};
    inform();
    EXPECT_EQ(settingsDialogs.shownNotification.addresses, QStringList{"kept@example.org"});
    EXPECT_TRUE(box.shown.isEmpty()) << "Cancel sends nothing and says nothing";
    EXPECT_EQ(sendmail.callCount(), 0);
}

TEST_F(TagNotificationTest, TextComesFromTheTemplateFile)
{
    struct Case
    {
        const char* name;
        QByteArray file; // none when null
        QString text;
    };
    // Line ends become \r\n, and the last line gets one even where the file has none, as after
    // "Bye". %element% is replaced only inside a block, and an empty block stands for the bare
    // tag. A file of blank lines is still a text, whereas an empty file counts as no file.
    const QList<Case> cases = {
        {"no file", QByteArray(), Tag},
        {"one block", "Hello,\n<!vrsolo=code>my new tag is %element%</!vrsolo=code>.\nBye",
         "Hello,\r\nmy new tag is blue heron.\r\nBye\r\n"},
        {"two blocks", "<!vrsolo=code>%element%</!vrsolo=code>/<!vrsolo=code>(%element%)</!vrsolo=code>\n",
         "blue heron/(blue heron)\r\n"},
        {"an empty block", "Tag: <!vrsolo=code></!vrsolo=code>\n", "Tag: blue heron\r\n"},
        {"a placeholder outside a block", "%element%\n", "%element%\r\n"},
        {"only blank lines", "\n  \n", "\r\n  \r\n"},
        {"an empty file", "", Tag},
    };
    for (const Case& c : cases) {
        QFile::remove(JoinPath(state.AppFolder, QStringLiteral("notification.txt")));
        // isNull(), not isEmpty(): "" gives a byte array that is empty but not null, so the last
        // case does write a file.
        if (!c.file.isNull())
            writeTemplate(c.file);
        inform();
        EXPECT_EQ(settingsDialogs.shownNotification.text, c.text) << c.name;
        EXPECT_EQ(settingsDialogs.shownNotification.subject, QStringLiteral("Anti-spam tag change notification"));
        EXPECT_EQ(settingsDialogs.shownNotification.tag, Tag);
    }
}

TEST_F(TagNotificationTest, AnUnreadableTemplateEndsTheCommand)
{
    ASSERT_TRUE(QDir(state.AppFolder).mkdir(QStringLiteral("notification.txt")));
    EXPECT_THROW(inform(), QuilletError);
    EXPECT_EQ(settingsDialogs.notificationShown, 0);
}

// "Send" checks, in this order: an empty text, a text without the tag, no ticked row.
TEST(NotificationSendCheck, ThreeChecksInTheirOrder)
{
    struct Case
    {
        const char* name;
        QString text;
        QList<bool> ticked;
        QStringList answers;
        NotificationCheck result;
        QList<Shown> shown;
    };
    const Shown empty = Restricted(TagNotificationText::EmptyText);
    const Shown noRow = Restricted(TagNotificationText::NothingTicked);
    // Third case traced: "Hello" is not blank, so the first check passes; it lacks the tag, and
    // Yes to the question lets the third check run, which finds no tick and adds its own box. With
    // No the checks end at the question and the user returns to the text.
    const QList<Case> cases = {
        {"blank text, nothing ticked", " \r\n \r\n", {false}, {}, NotificationCheck::StayOnText, {empty}},
        {"no tag, answered No", "Hello", {true}, {Box::AnswerCancel}, NotificationCheck::StayOnText, {TagMissing}},
        {"no tag, answered Yes, nothing ticked",
         "Hello",
         {false, false},
         {Box::AnswerOk},
         NotificationCheck::StayOnList,
         {TagMissing, noRow}},
        {"the tag in other letter case is missing",
         "Blue Heron",
         {true},
         {Box::AnswerOk},
         NotificationCheck::Accept,
         {TagMissing}},
        {"tag, nothing ticked", "my tag: blue heron", {false}, {}, NotificationCheck::StayOnList, {noRow}},
        {"tag, an empty list", "blue heron", {}, {}, NotificationCheck::StayOnList, {noRow}},
        {"tag and a ticked row", "\r\n blue heron \r\n", {false, true}, {}, NotificationCheck::Accept, {}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs box;
        box.answers = c.answers;
        NotificationDraft draft;
        draft.text = c.text;
        draft.tag = Tag;
        draft.ticked = c.ticked;
        EXPECT_EQ(CheckNotificationSend(box, draft), c.result) << c.name;
        EXPECT_EQ(box.shown, c.shown) << c.name;
    }
}

TEST_F(TagNotificationTest, MessageFieldsFollowTheTickedRows)
{
    NotificationDraft draft;
    draft.subject = QStringLiteral("  ");
    draft.text = QStringLiteral("\r\n  New tag: blue heron\r\n\r\n");
    draft.addresses = {QStringLiteral("anna@example.org"), QStringLiteral(" bob@example.org "),
                       QStringLiteral("carl@example.org")};
    draft.names = {QStringLiteral("Anna Berg"), QStringLiteral("  "), QStringLiteral(" Carl ")};
    draft.ticked = {false, true, true};
    // The three lists belong together by index. Row 0 is not ticked, so units[0] comes from row 1
    // and units[1] from row 2.
    const TMailUnitList units = NotificationMessages(draft, AgentIdOutlook);
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].SenderAddress, QStringLiteral("bob@example.org"));
    EXPECT_EQ(units[0].SenderName, QStringLiteral("bob@example.org")) << "an empty name gives the address";
    EXPECT_EQ(units[1].SenderName, QStringLiteral("Carl")) << "the name is trimmed";
    for (const TMailUnit& unit : units) {
        EXPECT_EQ(unit.Source, AgentIdOutlook);
        EXPECT_EQ(unit.Subject, QStringLiteral("  ")) << "the subject as typed";
        EXPECT_EQ(unit.Body, QStringLiteral("New tag: blue heron"));
        // With the five expected fields blanked, the unit must equal a default one: a further
        // field filled by NotificationMessages fails here.
        TMailUnit rest = unit;
        rest.Source = rest.SenderAddress = rest.SenderName = rest.Subject = rest.Body = QString();
        EXPECT_EQ(rest, TMailUnit());
    }
}

TEST_F(TagNotificationTest, SendsToTheTickedRowsThroughEitherAgent)
{
    for (const QString& agent : {AgentIdExpress, AgentIdOutlook}) {
        SCOPED_TRACE(agent.toStdString());
        // One recorder per agent, so the two calls counted below belong to this round alone. The
        // path must be stored before inform() starts the mail program.
        RecordingSendmail recorder;
        SetSetting(state.SettingsList, SettingKeys::SendmailPath, recorder.path());
        setAgent(agent);
        box.shown.clear();
        settingsDialogs.onNotification = [](NotificationDraft& draft) {
            draft.subject.clear(); // the user emptied the subject
            draft.ticked = {true, false, true};
            return true;
        };
        inform();
        EXPECT_EQ(box.shown, QList<Shown>{Completed(TagNotificationText::Sent)});
        ASSERT_EQ(recorder.callCount(), 2);
        EXPECT_TRUE(recorder.message(1).contains("anna@example.org"));
        EXPECT_TRUE(recorder.message(2).contains("carl@example.org"));
        EXPECT_TRUE(recorder.message(2).contains("\n\nblue heron")) << recorder.message(2).constData();
        EXPECT_FALSE(recorder.message(1).contains("Subject: Anti-spam")) << "sent with the emptied subject";
    }
}

TEST_F(TagNotificationTest, OneFailedSendIsReportedNotSuccess)
{
    sendmail.setExitStatuses({0, 0, 75});
    settingsDialogs.onNotification = [](NotificationDraft& draft) {
        draft.ticked = {true, true, true};
        return true;
    };
    inform();
    EXPECT_EQ(box.shown, QList<Shown>{Restricted(QStringLiteral("1 of 3 messages could not be sent.\nThe message to "
                                                                "carl@example.org was not sent: the mail program ")
                                                 + sendmail.path() + QStringLiteral(" refused it (exit status 75)."))});
    EXPECT_EQ(sendmail.callCount(), 3);
}
