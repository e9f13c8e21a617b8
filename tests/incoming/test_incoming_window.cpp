// The incoming-mail screens in the real main window: a check against dovecot and a Maildir,
// then a category clicked through with the mouse, a message ticked and deleted at its server.
#include "support/DovecotServer.h"
#include "support/MainWindowTest.h"
#include "support/ModalDialogs.h"

#include "incoming/IncomingTexts.h"
#include "incoming/ui/TformCertificate.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/ui/TProgressForm.h"
#include "records/RecordLine.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/EmailDialogs.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace {

// One account on the server and one Maildir give a check something for three categories: t1
// carries the tag and goes to the clean view, m1 comes from a listed sender, and s1 and s2 are
// likely spam. The row counts in the tests all rest on these four messages.
class IncomingWindowTest : public MainWindowTest
{
protected:
    // The server starts first because the settings need its CA file and the source list needs its
    // port and login. The stores are written before startWindow, so the window comes up with both
    // accounts known.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        server.addMessage(rawMessage("t1@x", "Tina <tina@x.org>", "about the tulip", "tagged"));
        server.addMessage(rawMessage("s1@x", "Sam <sam@spam.example>", "Offer one", "buy"));
        server.addMessage(rawMessage("s2@x", "Sue <sue@spam.example>", "Offer two", "buy more"));
        ASSERT_TRUE(makeMaildir(maildir()));
        deliverToMaildir(maildir(), rawMessage("m1@x", "Fred <friend@x.org>", "Hello", "hi"), 1765700000, 1);

        QStringList settings = userSettings("tulip");
        SetSetting(settings, SettingKeys::CaFile, server.caFile()); // the window trusts the server as a private CA
        // The id given here is the one under which a trusted certificate is looked up later.
        writeStores(settings, {server.source("1234567abc")});
        // Being on the secure list is what brings Fred's message into lvMsgListed_List.
        SaveStore(folder.filePath("dbemail.vdb"), {MakeSecureLine("friend@x.org", "Fred")});
        startWindow();
    }
    // Clicks in column 1, away from the tick box in column 0, so opening a row does not tick it.
    // With twice set, a double-click follows the single one, and that opens the message.
    void clickRow(QTreeView* view, int row, bool twice = false)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // A fresh fixture is built for each test, so mail deleted in one test is there again in the
    // next.
    DovecotServer server;
};

TEST_F(IncomingWindowTest, CheckSortsIntoTheViewsAndACategoryIsWorkedThrough)
{
    trigger("actMain_Check");
    EXPECT_EQ(main->state().CurrentMode, "msg_clean");
    trigger("actCheck_Receive");

    // A check in which every source could be read ends without a dialog and gives the commands
    // back.
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
    EXPECT_FALSE(main->commandsHeld());
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
    EXPECT_EQ(cell("lvMsgClean_List", 0, 1), "about the tulip");
    EXPECT_EQ(rows("lvMsgListed_List"), 1);
    EXPECT_EQ(cell("lvMsgListed_List", 0, 0), "Fred");
    ASSERT_EQ(rows("lvMsgSpam_List"), 2);
    EXPECT_EQ(main->action("actLetters_Spam")->text(), "Likely spam : 2");

    trigger("actCheck_Spam");
    auto* spam = control<QTreeView>("lvMsgSpam_List");
    // Page 4 belongs to the spam list and page 10, further down, to a message opened from it.
    EXPECT_EQ(main->pageWorkArea()->currentIndex(), 4);
    clickRow(spam, 0, true);
    EXPECT_EQ(main->state().SelectedIndex, 0);
    EXPECT_EQ(main->state().CurrentMode, "msg_spam-item");
    EXPECT_EQ(main->pageWorkArea()->currentIndex(), 10);
    EXPECT_EQ(control<QLineEdit>("txtMsgSpam_From")->text(), "Sam  :: sam@spam.example");
    EXPECT_EQ(control<QLineEdit>("txtMsgSpam_Subject")->text(), "Offer one");
    EXPECT_EQ(control<QPlainTextEdit>("rtfMsgSpam_Text")->toPlainText().trimmed(), "buy");

    // Ticked on the content page, carried to its row by Next.
    auto* box = control<QCheckBox>("cbMsgSpam_Del");
    // The click goes near the left edge, where the indicator is drawn. The centre of a wide check
    // box can lie beyond its label, where a click has no effect.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    trigger("actCheckSpam_NextMessage");
    EXPECT_EQ(control<QLineEdit>("txtMsgSpam_Subject")->text(), "Offer two");
    // The box follows the message on show: row 1 was not ticked, so it comes up empty although row
    // 0 was ticked a moment ago.
    EXPECT_FALSE(box->isChecked());
    trigger("actCheckSpam_ShowList");
    EXPECT_EQ(spam->model()->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(spam->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    // Both answers must be waiting before the trigger, because the deletion runs through its
    // dialogs before it returns. The last one has to be the closing report.
    main->shellDialogs().queueAnswers({"ok", "ok"});
    trigger("actCheckSpam_Delete");
    EXPECT_EQ(main->shellDialogs().shown().last().text, IncomingTexts::Deleted);
    ASSERT_EQ(rows("lvMsgSpam_List"), 1);
    EXPECT_EQ(cell("lvMsgSpam_List", 0, 1), "Offer two");
    const QList<QByteArray> left = server.messages();
    // Three messages were on the server and s1 went, which leaves t1 and s2. The Maildir's message
    // is not counted here.
    ASSERT_EQ(left.size(), 2);
    EXPECT_FALSE(left[0].contains("s1@x") || left[1].contains("s1@x"));
    EXPECT_FALSE(main->commandsHeld());
}

// Two accounts on one server hold the same message: deleting one account's copy leaves the other.
TEST_F(IncomingWindowTest, TwoAccountsOnOneServerEachLoseOnlyWhatWasTicked)
{
    // Same host and port as the first account but another id and login, so only these tell the two
    // copies of s1 apart.
    RPOP3Host carol = server.source("7654321abc");
    carol.Login = server.secondUser();
    // The window is already running, so the account goes straight into its state. It is appended
    // last and therefore read last, which puts carol's copy in row 2.
    main->state().SourceList.append(POP3HostToStr(carol));
    server.addMessage(rawMessage("s1@x", "Sam <sam@spam.example>", "Offer one", "buy"), server.secondUser());
    trigger("actMain_Check");
    trigger("actCheck_Receive");
    ASSERT_EQ(rows("lvMsgSpam_List"), 3);
    EXPECT_EQ(cell("lvMsgSpam_List", 0, 1), "Offer one"); // alice's copy
    EXPECT_EQ(cell("lvMsgSpam_List", 2, 1), "Offer one"); // carol's, read after alice's

    trigger("actCheck_Spam");
    auto* spam = control<QTreeView>("lvMsgSpam_List");
    // Row 2 has the same sender, subject and Message-ID as row 0. A deletion that matched on the
    // message alone could take alice's copy, or both.
    spam->model()->setData(spam->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    main->shellDialogs().queueAnswers({"ok", "ok"});
    trigger("actCheckSpam_Delete");
    EXPECT_EQ(main->shellDialogs().shown().last().text, IncomingTexts::Deleted);
    EXPECT_EQ(rows("lvMsgSpam_List"), 2);
    EXPECT_EQ(server.messageCount(server.secondUser()), 0);
    // Alice still has t1, s1 and s2, while carol's mailbox is empty.
    EXPECT_EQ(server.messageCount(), 3);
}

// Follows dbemail.vdb through three changes: it starts with Fred, gains Tina from the tagged mail
// and Sue from the spam, and loses Fred through the permitted mail.
TEST_F(IncomingWindowTest, SendersJoinAndLeaveTheSecureListFromTheCategories)
{
    trigger("actMain_Check");
    trigger("actCheck_Receive");
    QStringList secure;

    // Tagged mail: the unlisted sender offered, ticked, in the real pick list.
    whenModal<TformEmailList>("TformEmailList", [](TformEmailList& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("panTopTitle")->text(), "UNLISTED E-MAILS");
        CheckListModel* rows = dialog.rows();
        ASSERT_EQ(rows->rowCount(), 1);
        EXPECT_EQ(rows->index(0, 0).data().toString(), "tina@x.org");
        EXPECT_EQ(rows->index(0, 1).data().toString(), "Tina");
        EXPECT_EQ(rows->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "E-mail");
        EXPECT_TRUE(rows->isChecked(0));
        dialog.findChild<QPushButton*>("btControl_OK")->click();
    });
    // The pick list is modal and blocks inside the next trigger, so its handler and this answer
    // have to be set up beforehand.
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actCheckClean_CheckEmail");
    LoadStore(folder.filePath("dbemail.vdb"), secure);
    EXPECT_EQ(secure, (QStringList{MakeSecureLine("friend@x.org", "Fred"), MakeSecureLine("tina@x.org", "Tina")}));

    // Likely spam: the ticked sender added; Permitted mail: the ticked sender removed.
    trigger("actCheck_Spam");
    auto* spam = control<QTreeView>("lvMsgSpam_List");
    // Row 1 is Sue's message, so Sam, whose row stays unticked, must not reach the list.
    spam->model()->setData(spam->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    main->shellDialogs().queueAnswers({"ok", "ok"});
    trigger("actCheckSpam_Email");
    trigger("actCheck_Listed");
    auto* listed = control<QTreeView>("lvMsgListed_List");
    listed->model()->setData(listed->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    main->shellDialogs().queueAnswers({"ok", "ok"});
    trigger("actCheckListed_RemoveEmail");

    LoadStore(folder.filePath("dbemail.vdb"), secure);
    // New senders go to the end: Fred, Tina and Sue, then Fred is taken out, which leaves Tina
    // before Sue.
    EXPECT_EQ(secure, (QStringList{MakeSecureLine("tina@x.org", "Tina"), MakeSecureLine("sue@spam.example", "Sue")}));
    EXPECT_EQ(main->shellDialogs().shown().last().text, "The selected e-mails have been deleted from the secure list.");
    EXPECT_EQ(rows("lvMsgSpam_List"), 2); // the categories wait for the next check
}

TEST_F(IncomingWindowTest, RefusedLoginIsReportedOnceAfterTheCheck)
{
    QStringList sources;
    LoadStore(folder.filePath("pop3.vdb"), sources);
    RPOP3Host pop3;
    // Index 1 is the server account handed to writeStores in SetUp. The record is read, changed
    // and written back as a whole so that only the password differs.
    StrToPOP3Host(sources[1], pop3);
    pop3.Password = "wrong";
    main->state().SourceList[1] = POP3HostToStr(pop3);

    trigger("actMain_Check");
    main->shellDialogs().queueAnswers({"ok"});
    trigger("actCheck_Receive");
    // Exactly one dialog is expected, raised after the remaining sources were read.
    ASSERT_EQ(main->shellDialogs().shown().size(), 1);
    const auto& shown = main->shellDialogs().shown().first();
    EXPECT_EQ(shown.kind, "mistake");
    EXPECT_EQ(shown.title, "OPERATION RESTRICTED");
    EXPECT_TRUE(shown.text.contains(server.host() + ": ")) << shown.text.toStdString();
    EXPECT_EQ(rows("lvMsgListed_List"), 1); // the Maildir was still read and sorted
}

TEST_F(IncomingWindowTest, CancelInTheProgressWindowIsNoFailure)
{
    // Press Cancel as soon as the retrieval shows its window.
    struct PressCancel : QObject
    {
        // The press is queued, so the window finishes handling its own Show event first and the
        // cancel arrives once the event loop runs during the retrieval. Returning false lets the
        // event go on to the window.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                QMetaObject::invokeMethod(watched, "btnProgrForm_CancelClick", Qt::QueuedConnection);
            return false;
        }
    } press;
    // The filter goes on before the check, as the window shows itself while actCheck_Receive is
    // still running.
    main->progressForm()->installEventFilter(&press);
    trigger("actMain_Check");
    trigger("actCheck_Receive");
    main->progressForm()->removeEventFilter(&press);

    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
    EXPECT_EQ(rows("lvMsgListed_List"), 1); // the Maildir was read
    // The server holds three messages, so fewer than 3 rows proves that the retrieval stopped
    // early. How many came through before the cancel depends on timing, hence no exact number.
    EXPECT_LT(rows("lvMsgClean_List") + rows("lvMsgSpam_List"), 3);
    EXPECT_FALSE(main->commandsHeld());
}

// Without a trusted CA the self-signed server is refused; the user looks at its certificate from
// the report, trusts it, and the next check reads the server.
TEST_F(IncomingWindowTest, UntrustedCertificateIsTrustedFromTheReport)
{
    // The CA is taken out of both the running window's state and the stored settings, so neither
    // can still vouch for the server.
    SetSetting(main->state().SettingsList, SettingKeys::CaFile, QString());
    SaveStore(folder.filePath("generalset.vdb"), main->state().SettingsList);
    trigger("actMain_Check");

    // The certificate dialog is modal: look at it, then trust.
    QString fingerprint;
    bool dialogSeen = false;
    // A std::function is needed so that the lambda can name itself and try again every 20 ms until
    // the dialog is visible. It holds the locals by reference and fills in dialogSeen and
    // fingerprint while the trigger below is blocked in the dialog.
    std::function<void()> answerDialog = [&] {
        auto* dialog = main->findChild<TformCertificate*>("TformCertificate");
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(20, answerDialog);
            return;
        }
        dialogSeen = true;
        fingerprint = dialog->findChild<QLabel*>("lblCertificate_Fingerprint")->text();
        const QString shots = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            dialog->grab().save(shots + "/certificate-dialog.png");
        QTest::mouseClick(dialog->findChild<QPushButton*>("btControl_OK"), Qt::LeftButton);
    };
    // Started before the trigger; it first fires when an event loop runs inside it.
    QTimer::singleShot(0, answerDialog);
    main->shellDialogs().queueAnswers({"ok", "ok", "ok"}); // report, "look at it?", "now trusted"
    trigger("actCheck_Receive");

    ASSERT_TRUE(dialogSeen);
    const auto shown = main->shellDialogs().shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].text.contains(server.host() + ": TLS failure: the server's certificate is not trusted"))
        << shown[0].text.toStdString();
    EXPECT_EQ(shown[1].text, IncomingTexts::certificateUntrusted(server.host()));
    EXPECT_EQ(shown[2].text, IncomingTexts::certificateTrusted(server.host()));
    // The SHA-256 digest has 32 bytes, shown as upper-case hex pairs with colons between them: 64
    // digits and 31 colons, 95 characters.
    EXPECT_EQ(fingerprint,
              QString::fromLatin1(server.serverCertificate().digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
    EXPECT_EQ(rows("lvMsgListed_List"), 1); // only the Maildir was read

    QStringList saved;
    LoadStore(folder.filePath("generalset.vdb"), saved);
    // The certificate is stored under the id of its account, and read back from the file to prove
    // that it was saved.
    EXPECT_EQ(PinnedCertificate(saved, "1234567abc"), server.serverCertificate());

    // Without this the three dialogs of the first check would still be listed and the next
    // expectation would fail.
    main->shellDialogs().clearShown();
    trigger("actCheck_Receive");
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
    EXPECT_EQ(rows("lvMsgClean_List") + rows("lvMsgSpam_List"), 3);
}

} // namespace
