// An IMAP account in the real main window: added through the server dialog, checked, its mail
// sorted, and one Likely-spam message moved to the Junk folder. The mail sources are scripted.
#include "IncomingFakes.h"
#include "support/MainWindowTest.h"
#include "support/ModalDialogs.h"

#include "incoming/IncomingTexts.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/ImapMail.h"
#include "settings/ui/TformFormIncomSet.h"

#include <QComboBox>
#include <QFile>

namespace {

// Scripted sources that stamp what they deliver with the reading source, as the real ones do.
class ScriptedSources : public FakeMailAccess
{
public:
    using FakeMailAccess::FakeMailAccess;
    ReceiveOutcome receivePop3(TMailUnitList& list, const RPOP3Host& source) override
    {
        const qsizetype before = list.size();
        const ReceiveOutcome outcome = FakeMailAccess::receivePop3(list, source);
        for (qsizetype i = before; i < list.size(); ++i)
            list[i].Reserved1 = source.Id;
        return outcome;
    }
};

TMailUnit imapMessage(const QString& id, const QString& from, const QString& subject, int uid)
{
    TMailUnit unit = message("imap.example", id, subject, "body of " + id, from);
    unit.Reserved2 = ImapMessageKey{7, quint32(uid)}.toString();
    return unit;
}

class ImapWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        access.mailboxes["imap.example"] = {imapMessage("t1", "tina@x.org", "about the tulip", 1),
                                            imapMessage("s1", "sam@spam.example", "Offer one", 2),
                                            imapMessage("s2", "sue@spam.example", "Offer two", 3)};
        writeStores(userSettings("tulip"));
        startWindow([this](MainOptions& options) { options.mailAccess = &access; });
    }
    // Picks an item of a list from the keyboard, as a user does.
    static void pick(QComboBox* box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    bool ticked(QTreeView* view, int row)
    {
        return view->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    }

    EventLog log;
    ScriptedSources access{log};
};

TEST_F(ImapWindowTest, AddCheckSortAndMoveOneMessageToJunk)
{
    trigger("actMain_Mailing");
    bool seen = false;
    whenModal<TformFormIncomSet>("TformFormIncomSet", [&](TformFormIncomSet& dialog) {
        seen = true;
        auto* port = dialog.findChild<QLineEdit*>("txtPOP3Server_Port");
        auto* folder = dialog.findChild<QLineEdit*>("txtPOP3Server_Folder");
        EXPECT_FALSE(folder->isVisible());
        type(&dialog, "txtPOP3Server_Name", "Work");
        pick(dialog.findChild<QComboBox*>("cbPOP3Server_Protocol"), 1);
        EXPECT_TRUE(folder->isVisible());
        EXPECT_EQ(folder->text(), "INBOX");
        EXPECT_EQ(port->text(), "143");
        pick(dialog.findChild<QComboBox*>("cbPOP3Server_Security"), 0); // TLS on connect
        EXPECT_EQ(port->text(), "993");
        type(&dialog, "txtPOP3Server_Host", "imap.example");
        type(&dialog, "txtPOP3Server_Login", "me");
        type(&dialog, "txtPOP3Server_Password", "secret");
        click(&dialog, "btControl_OK");
        EXPECT_FALSE(dialog.isVisible());
    });
    trigger("actMailing_Add");
    ASSERT_TRUE(seen);
    trigger("actMailing_Complete");
    QStringList sources, settings;
    LoadStore(folder.filePath("pop3.vdb"), sources);
    LoadStore(folder.filePath("generalset.vdb"), settings);
    ASSERT_FALSE(sources.isEmpty());
    RPOP3Host work;
    StrToPOP3Host(sources.last(), work);
    EXPECT_EQ(work.Name, "Work");
    EXPECT_EQ(work.Port, 993);
    EXPECT_TRUE(IsImapSource(settings, work.Id));
    EXPECT_EQ(StoredPop3Encryption(settings, work.Id), Pop3Encryption::Tls);
    EXPECT_EQ(StoredImapFolder(settings, work.Id), "INBOX");

    trigger("actMain_Check");
    trigger("actCheck_Receive");
    EXPECT_TRUE(log.contains("receive pop3 imap.example"));
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
    ASSERT_EQ(rows("lvMsgSpam_List"), 2);

    trigger("actCheck_Spam");
    QAction* move = main->action("actCheckSpam_MoveJunk");
    EXPECT_FALSE(move->isEnabled()); // nothing ticked yet
    auto* spam = control<QTreeView>("lvMsgSpam_List");
    // Space ticks the current row, as a click on its box does.
    spam->setFocus();
    spam->setCurrentIndex(spam->model()->index(0, 1));
    QTest::keyClick(spam, Qt::Key_Space);
    ASSERT_TRUE(ticked(spam, 0));
    EXPECT_TRUE(move->isEnabled());

    main->shellDialogs().queueAnswers({"ok"});
    trigger("actCheckSpam_MoveJunk");
    EXPECT_EQ(log.filter("move junk"), QStringList{"move junk imap.example [imap:7:2]"});
    EXPECT_EQ(main->shellDialogs().shown().last().text, IncomingTexts::movedToJunk("Junk"));
    ASSERT_EQ(rows("lvMsgSpam_List"), 1);
    EXPECT_EQ(cell("lvMsgSpam_List", 0, 1), "Offer two");
    EXPECT_FALSE(move->isEnabled()); // the ticked row went
    EXPECT_FALSE(main->commandsHeld());
    EXPECT_FALSE(QFile::exists(main->state().HoldListPath)); // a move keeps nothing on hold
}

} // namespace
