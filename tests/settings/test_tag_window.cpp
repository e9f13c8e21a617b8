// The tag commands in the real main window: the tag changed through its dialog sorts the next
// check (old tag: Permitted, new tag: Tagged), and the tag is posted to the stand-in service.
#include "support/FakeTagService.h"
#include "support/MainWindowTest.h"

#include "mailaccess/TagService.h"
#include "settings/TagController.h"
#include "settings/TagPostController.h"
#include "settings/ui/TagDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

namespace {

// trigger() returns only after the command's dialogs have closed, so a test first registers what
// to do in them with whenShown and queues the answers for the message boxes.
class TagWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        service.setAccounts({QStringLiteral("AB12")});
        ASSERT_TRUE(makeMaildir(maildir()));
        // The old tag stands in the body of the first message and the new one in the subject of
        // the second; the third has neither. After the tag changes, each must land in a different
        // list.
        deliverToMaildir(maildir(), rawMessage("old@x", "Olga <olga@x.org>", "Hello", "our word is sunflower"),
                         1765700000, 1);
        deliverToMaildir(maildir(), rawMessage("new@x", "Nils <nils@x.org>", "tulip news", "hi"), 1765700001, 2);
        deliverToMaildir(maildir(), rawMessage("spam@x", "Sam <sam@spam.example>", "Offer", "buy"), 1765700002, 3);

        QStringList settings = userSettings("sunflower");
        SetSetting(settings, SettingKeys::TagServiceUrl, service.baseUrl().toString());
        // Written before the window starts, so that it comes up with this tag and this service
        // address.
        writeStores(settings);
        startWindow();
    }

    FakeTagService service;
};

TEST_F(TagWindowTest, ANewTagEnteredInTheDialogSortsTheNextCheck)
{
    whenShown<TformChangePassword>([](TformChangePassword* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("txtChangePsw_Psw")->text(), "sunflower");
        EXPECT_EQ(dialog->findChild<QTreeView*>("lvChangePsw_List")->model()->rowCount(), 0);
        type(dialog, "txtChangePsw_Psw", "tulip");
        click(dialog, "btControl_OK");
    });
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actSetup_Password");

    ASSERT_EQ(main->shellDialogs().shown().size(), 1);
    EXPECT_EQ(main->shellDialogs().shown().first().text, TagTexts::Changed);
    QStringList history;
    ASSERT_TRUE(LoadStore(folder.filePath("dbpsw.vdb"), history));
    EXPECT_EQ(history, QStringList{"sunflower"});

    trigger("actMain_Check");
    trigger("actCheck_Receive");
    // If the check still used sunflower, the message with that word would be in this list instead
    // of the tulip one. The listed message gets to its place through the earlier tag now in the
    // history.
    ASSERT_EQ(rows("lvMsgClean_List"), 1);
    EXPECT_EQ(cell("lvMsgClean_List", 0, 1), "tulip news");
    ASSERT_EQ(rows("lvMsgListed_List"), 1);
    EXPECT_EQ(cell("lvMsgListed_List", 0, 0), "Olga");
    EXPECT_EQ(rows("lvMsgSpam_List"), 1);
}

// By keyboard alone: Enter presses the focused button, and Enter in the tag field presses OK.
TEST_F(TagWindowTest, EnterPressesTheFocusedButtonOrOkFromTheField)
{
    const struct
    {
        const char* name;
        const char* focus;
        bool changed;
    } cases[] = {
        {"Enter on OK", "btControl_OK", true},
        {"Enter on Cancel", "btControl_Cancel", false},
        {"Enter in the tag field", "txtChangePsw_Psw", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies of the history are emptied, on disk and in memory, so an entry found after
        // the command can come only from this case.
        SaveStore(folder.filePath("dbpsw.vdb"), {});
        main->state().TagHistoryList.clear();
        whenShown<TformChangePassword>([&c](TformChangePassword* dialog) {
            auto* field = dialog->findChild<QLineEdit*>("txtChangePsw_Psw");
            // The case name makes each tag new; repeating the tag of an earlier case would be no
            // change.
            field->setText(QStringLiteral("tulip %1").arg(c.name));
            auto* target = dialog->findChild<QWidget*>(QLatin1String(c.focus));
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            if (dialog->isVisible()) { // Enter did nothing: end the dialog so that the case fails, not hangs
                ADD_FAILURE() << "the dialog is still open";
                click(dialog, "btControl_Cancel");
            }
        });
        main->shellDialogs().queueAnswers({"ok"});
        trigger("actSetup_Password");
        QStringList history;
        LoadStore(folder.filePath("dbpsw.vdb"), history);
        // A changed tag puts the replaced one into the history, so a non-empty history tells that
        // OK was taken; Cancel leaves it empty.
        EXPECT_EQ(!history.isEmpty(), c.changed);
    }
}

TEST_F(TagWindowTest, TickedEarlierTagsAreDeletedThroughTheLinkAndKeptByCancel)
{
    SaveStore(folder.filePath("dbpsw.vdb"), {"one", "two", "three"});
    whenShown<TformChangePassword>([](TformChangePassword* dialog) {
        auto* list = dialog->findChild<QTreeView*>("lvChangePsw_List");
        QAbstractItemModel* model = list->model();
        ASSERT_EQ(model->rowCount(), 3);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), TagTexts::HistoryCaption);
        // Rows 0 and 2 are ticked through the model, as the view would do for a click, leaving
        // "two" between them.
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        auto* link = dialog->findChild<QWidget*>("lbChangePsw_Delete");
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->index(0, 0).data().toString(), "two");
        // "two" has moved up to row 0, which was ticked a moment ago. Ticks must go with their
        // tags, or a second click on the link would delete it as well.
        EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        click(dialog, "btControl_Cancel");
    });
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actSetup_Password");
    QStringList history;
    // The deletion was visible in the dialog only; Cancel must leave both the file and the list in
    // memory at three tags.
    ASSERT_TRUE(LoadStore(folder.filePath("dbpsw.vdb"), history));
    EXPECT_EQ(history, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(main->state().TagHistoryList, history);
}

TEST_F(TagWindowTest, PostingAsksForTheAccountWaitsWithCommandsHeldAndReportsTheSuccess)
{
    bool heldMeanwhile = false;
    bool waitShown = false;
    // Looked at while the request is under way, because both are back to normal once trigger()
    // returns.
    QObject::connect(&service, &FakeTagService::requestReceived, main.get(), [&] {
        heldMeanwhile = main->commandsHeld();
        auto* wait = main->findChild<TformTagServiceWait*>();
        waitShown = wait && wait->isVisible();
    });
    whenShown<TformTagAccount>([](TformTagAccount* dialog) {
        type(dialog, "txtTagAccount_Id", "ab12");
        click(dialog, "btControl_OK");
    });
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actSetup_UpdateWeb");

    ASSERT_EQ(service.requests().size(), 1);
    // Sent in capitals although typed as ab12; the setting below keeps the typed form.
    EXPECT_TRUE(service.requests().first().startsWith(
        "GET /cgi-bin/quillet1reg.exe/step97changetag?regCode=AB12&&regTag=sunflower HTTP/1.1\r\n"));
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_TRUE(waitShown);
    EXPECT_FALSE(main->commandsHeld());
    // The wait window is hidden after use, not destroyed, so it can still be found here.
    EXPECT_FALSE(main->findChild<TformTagServiceWait*>()->isVisible());
    ASSERT_EQ(main->shellDialogs().shown().size(), 1);
    EXPECT_EQ(main->shellDialogs().shown().first().text, TagPostTexts::saved(TagServiceHost(service.baseUrl())));
    EXPECT_EQ(GetSetting(main->state().SettingsList, SettingKeys::AccountId), "ab12");
}

TEST_F(TagWindowTest, CancelInTheWaitingWindowEndsTheWaitAndAFailureReachesTheErrorReport)
{
    // With no reply coming, the button pressed in the wait window is what ends the wait.
    service.setSilent(true);
    const auto pressCancel = QObject::connect(&service, &FakeTagService::requestReceived, main.get(), [&] {
        auto* wait = main->findChild<TformTagServiceWait*>();
        ASSERT_TRUE(wait && wait->isVisible());
        click(wait, "btTagServiceWait_Cancel");
    });
    // With an identifier already stored, the account dialog needs only OK.
    SetSetting(main->state().SettingsList, SettingKeys::AccountId, "AB12");
    whenShown<TformTagAccount>([](TformTagAccount* dialog) { click(dialog, "btControl_OK"); });
    trigger("actSetup_UpdateWeb");
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
    EXPECT_FALSE(main->commandsHeld());

    // Left connected, this handler would cancel the second request too, and the 404 would not be
    // reported.
    QObject::disconnect(pressCancel);
    service.setSilent(false);
    service.setStatus(404, "Not Found");
    whenShown<TformTagAccount>([](TformTagAccount* dialog) { click(dialog, "btControl_OK"); });
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actSetup_UpdateWeb");
    ASSERT_EQ(main->shellDialogs().shown().size(), 1);
    // Cancelling showed no box, whereas a failed request leaves the command as an error and ends
    // in the general error box.
    EXPECT_EQ(main->shellDialogs().shown().first().title, Box::TitleError);
    EXPECT_TRUE(main->shellDialogs().shown().first().text.contains("404 Not Found"));
}

} // namespace
