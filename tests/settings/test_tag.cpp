// The anti-spam tag command and its dialog's OK and delete link, on real store files.
#include "SettingsFakes.h"

#include "records/Settings.h"
#include "records/Store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the tag command with a scripted dialog and compares the store files and the boxes with what
// is expected. changeTag() opens the dialog, which hands a TagDialogSession to the onChangeTag
// function of the test; that function calls ok() or deleteRows() as the user would and returns the
// button that closed the dialog. The fake box and the fake dialogs write to one shared log.
// Results are read back from disk, because the lists in memory alone would not show whether a
// store was written.
const Shown ChangedBox{Box::KindInfo, Box::TitleCompleted, TagTexts::Changed};

class TagTest : public ::testing::Test
{
protected:
    // Points the store paths into a fresh temporary folder, so a test that does not call given()
    // starts with no files, like a first run.
    void SetUp() override { state.setFolder(folder.path()); }

    // Reads the file anew at each call; a store that cannot be loaded fails the test and does not
    // pass for an empty one.
    QStringList store(const QString& path)
    {
        QStringList lines;
        EXPECT_TRUE(LoadStore(path, lines)) << path.toStdString();
        return lines;
    }
    // Stores written before the command, dated in the past, so a rewrite shows.
    void given(const QString& tag, const QStringList& history)
    {
        // An unrelated setting, there to show that changing the tag leaves other lines alone.
        QStringList settings{QStringLiteral("IniWidth=600")};
        SetSetting(settings, SettingKeys::Password, tag);
        SaveStore(state.SettingsPath, settings);
        SaveStore(state.TagHistoryPath, history);
        // Only the settings are also put into the run's state. The history is left to the file,
        // from which the command reads it when the dialog opens.
        state.SettingsList = settings;
        for (const QString& path : {state.SettingsPath, state.TagHistoryPath}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(Past, QFileDevice::FileModificationTime));
        }
    }
    // Tells a rewrite with the same content from no write at all, which comparing the lines could
    // not do.
    bool rewritten(const QString& path) { return QFileInfo(path).lastModified() != Past; }

    // A whole second, so that a file system with coarse time stamps gives back the same value and
    // the comparison for equality holds.
    const QDateTime Past = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    QTemporaryDir folder;
    RunState state;
    // Members are built in the order written, so the log has to come before the two fakes that
    // take it, and the controller after the state and both fakes.
    EventLog log;
    FakeDialogs box{log};
    ScriptedSettingsDialogs dialogs{log};
    TagController controller{state, box, dialogs};
};

} // namespace

TEST_F(TagTest, FirstTagEverIsStoredTrimmedAndAddsAnEmptyHistoryLine)
{
    // Starting values the command cannot produce here, so the checks below fail if the dialog
    // function never ran.
    QString shownTag = QStringLiteral("unset");
    QStringList shownRows{QStringLiteral("unset")};
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        shownTag = s.tag();
        shownRows = s.history();
        EXPECT_EQ(s.historyCaption(), QStringLiteral("Previous anti-spam tags"));
        return s.ok(QStringLiteral("  blue  sun flower ")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.changeTag();

    EXPECT_EQ(shownTag, QString());
    EXPECT_EQ(shownRows, QStringList());
    EXPECT_EQ(store(state.SettingsPath), QStringList{QStringLiteral("Password=blue  sun flower")});
    // The replaced tag goes into the history even when it was empty, which gives one empty line
    // and not an empty list. Inside the new tag the double space stays; only the ends are trimmed.
    EXPECT_EQ(store(state.TagHistoryPath), QStringList{QString()});
    EXPECT_EQ(box.shown, QList<Shown>{ChangedBox});

    // The next opening shows the tag and one empty row.
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        shownTag = s.tag();
        shownRows = s.history();
        return Box::AnswerCancel;
    };
    controller.changeTag();
    EXPECT_EQ(shownTag, QStringLiteral("blue  sun flower"));
    EXPECT_EQ(shownRows, QStringList{QString()});
}

TEST_F(TagTest, ChangingToATagUsedBeforeAsksAndMovesIt)
{
    given(QStringLiteral("B"), {QString(), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("A")});
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        // One Cancel for the first question only. With no answers left, the fake box accepts, so
        // the second ok() goes through.
        box.answers = {Box::AnswerCancel};
        EXPECT_FALSE(s.ok(QStringLiteral("A"))) << "declining the question keeps the dialog open";
        EXPECT_EQ(s.history().size(), 4);
        return s.ok(QStringLiteral("A")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.changeTag();

    const Shown question{Box::KindQuestion, Box::TitleConfirm, TagTexts::UsedBefore};
    EXPECT_EQ(box.shown, (QList<Shown>{question, question, ChangedBox}));
    EXPECT_EQ(GetSetting(store(state.SettingsPath), SettingKeys::Password), QStringLiteral("A"));
    // The last of the equal lines leaves; the replaced tag comes last.
    EXPECT_EQ(store(state.TagHistoryPath),
              (QStringList{QString(), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("B")}));
}

TEST_F(TagTest, TheSameTagReenteredAppendsNothingButRewritesTheHistoryAndReportsSuccess)
{
    given(QStringLiteral("sun"), {QStringLiteral("old")});
    dialogs.onChangeTag = [](TagDialogSession& s) {
        return s.ok(QStringLiteral(" sun ")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.changeTag();

    // Trimmed, the entry equals the stored tag, so the settings file is not touched, while the
    // history is written on every accepted OK.
    EXPECT_FALSE(rewritten(state.SettingsPath));
    EXPECT_TRUE(rewritten(state.TagHistoryPath));
    EXPECT_EQ(store(state.TagHistoryPath), QStringList{QStringLiteral("old")});
    EXPECT_EQ(box.shown, QList<Shown>{ChangedBox});
}

TEST_F(TagTest, AnotherLetterCaseIsAChange)
{
    given(QStringLiteral("Sun"), {QStringLiteral("old")});
    dialogs.onChangeTag = [](TagDialogSession& s) {
        return s.ok(QStringLiteral("sun")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.changeTag();

    EXPECT_EQ(GetSetting(store(state.SettingsPath), SettingKeys::Password), QStringLiteral("sun"));
    // Tags are compared with regard to case, so Sun counts as replaced and joins the history.
    EXPECT_EQ(store(state.TagHistoryPath), (QStringList{QStringLiteral("old"), QStringLiteral("Sun")}));
}

TEST_F(TagTest, DeletedEarlierTagsAreDroppedByCancelAndWrittenByOk)
{
    const QStringList history{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    given(QStringLiteral("now"), history);
    QStringList rowsAfterDelete;
    auto deleteFirstAndThird = [&](TagDialogSession& s) {
        EXPECT_FALSE(s.deleteRows({})) << "nothing ticked: nothing happens";
        EXPECT_TRUE(log.filter(QStringLiteral("box")).isEmpty()) << "and no message";
        // Both numbers refer to the rows as shown before the delete: a at 0 and c at 2 go, b and d
        // stay. Removing row 0 first and then row 2 of the shortened list would take d in place of
        // c.
        EXPECT_TRUE(s.deleteRows({2, 0}));
        rowsAfterDelete = s.history();
    };
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        deleteFirstAndThird(s);
        return Box::AnswerCancel;
    };
    controller.changeTag();

    EXPECT_EQ(rowsAfterDelete, (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    // One question covers both rows, and Cancel adds no closing box.
    EXPECT_EQ(box.shown, (QList<Shown>{{Box::KindQuestion, Box::TitleConfirm, TagTexts::ConfirmDelete}}));
    EXPECT_FALSE(rewritten(state.TagHistoryPath));
    EXPECT_FALSE(rewritten(state.SettingsPath));
    EXPECT_EQ(state.TagHistoryList, history) << "Cancel reads the history back";

    // The helper expects no box entries in the log when it starts, so those of the first round
    // must go before it is used again.
    log.clear();
    box.shown.clear();
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        EXPECT_EQ(s.history(), history) << "the next opening shows them again";
        deleteFirstAndThird(s);
        // The tag is unchanged, so OK has only the shortened history to write.
        return s.ok(QStringLiteral("now")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.changeTag();
    EXPECT_EQ(store(state.TagHistoryPath), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_FALSE(rewritten(state.SettingsPath));
}

TEST_F(TagTest, DeletingAsksFirstAndCancelWithoutAHistoryFileStillDropsTheDeletions)
{
    // No dbpsw.vdb yet: the history is what this run holds.
    state.TagHistoryList = {QStringLiteral("a"), QStringLiteral("b")};
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        box.answers = {Box::AnswerCancel};
        EXPECT_FALSE(s.deleteRows({0})) << "declined";
        EXPECT_EQ(s.history().size(), 2);
        // Row 7 does not exist in a list of two; it is passed over and row 0 is still deleted.
        EXPECT_TRUE(s.deleteRows({0, 7}));
        EXPECT_EQ(s.history(), QStringList{QStringLiteral("b")});
        return Box::AnswerCancel;
    };
    controller.changeTag();
    // With no file to read back, Cancel must restore the list from what was held before the dialog
    // opened, and it must not create the file either.
    EXPECT_EQ(state.TagHistoryList, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(QFile::exists(state.TagHistoryPath));
}

TEST_F(TagTest, ABlankTagIsRefusedAndTheTagStaysOneLineWithoutFieldSeparators)
{
    given(QStringLiteral("old"), {});
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        EXPECT_FALSE(s.ok(QStringLiteral(" \t\r\n ")));
        EXPECT_EQ(box.shown.last(), (Shown{Box::KindMistake, Box::TitleRestricted, TagTexts::NoTag}));
        // Each line break or separator character becomes one space, so \r\n gives the two spaces
        // after "two", and the space from the last \n is trimmed away. The literal is cut after
        // \x03 because the a of "and" would be read as a further hex digit.
        return s.ok(QStringLiteral("two\r\nlines\x03"
                                   "and\x04"
                                   "more\u2028"
                                   "end\n"))
                   ? Box::AnswerOk
                   : Box::AnswerCancel;
    };
    controller.changeTag();

    const QString tag = QStringLiteral("two  lines and more end");
    EXPECT_EQ(GetSetting(store(state.SettingsPath), SettingKeys::Password), tag);
    // The two lines are IniWidth and Password; a line break left in the tag would have made more.
    EXPECT_EQ(store(state.SettingsPath).size(), 2) << "one settings line";
    EXPECT_EQ(store(state.TagHistoryPath), QStringList{QStringLiteral("old")});
}

TEST_F(TagTest, ATagLongerThanTheBoundIsRefusedAndOneAtTheBoundIsKept)
{
    given(QStringLiteral("old"), {});
    const QString longest(TagTexts::MaxTagLength, u'a');
    dialogs.onChangeTag = [&](TagDialogSession& s) {
        EXPECT_FALSE(s.ok(longest + u'a'));
        EXPECT_EQ(box.shown.last(),
                  (Shown{Box::KindMistake, Box::TitleRestricted, TagTexts::TooLong(TagTexts::MaxTagLength + 1)}));
        // With the four spaces around it the entry is longer than the bound but still accepted, so
        // the length is measured after trimming.
        return s.ok(QStringLiteral("  ") + longest + QStringLiteral("  ")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.changeTag();
    EXPECT_EQ(GetSetting(store(state.SettingsPath), SettingKeys::Password), longest);
}
