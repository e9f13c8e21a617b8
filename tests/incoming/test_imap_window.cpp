// An IMAP account in the real main window against dovecot on loopback: added through the
// server dialog, checked, its mail sorted, and one Likely-spam message moved to the Junk
// folder, with nothing marked read on the server.
#include "support/DovecotServer.h"
#include "support/MainWindowTest.h"
#include "support/ModalDialogs.h"

#include "incoming/IncomingTexts.h"
#include "mailaccess/ConnectionSettings.h"
#include "settings/ui/TformFormIncomSet.h"

#include <QComboBox>
#include <QFile>

namespace {

class ImapWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        server.addMessage(rawMessage("t1@x", "Tina <tina@x.org>", "about the tulip", "tagged"));
        server.addMessage(rawMessage("s1@x", "Sam <sam@spam.example>", "Offer one", "buy"));
        server.addMessage(rawMessage("s2@x", "Sue <sue@spam.example>", "Offer two", "buy more"));
        QStringList settings = userSettings("tulip");
        SetSetting(settings, SettingKeys::CaFile, server.caFile()); // the window trusts the server as a private CA
        writeStores(settings);
        startWindow();
    }
    // Picks an item of a list from the keyboard, as a user does.
    static void pick(QComboBox* box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    static bool ticked(QTreeView* view, int row)
    {
        return view->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    }

    DovecotServer server;
};

TEST_F(ImapWindowTest, AddCheckSortAndMoveOneMessageToJunk)
{
    const QStringList flagsBefore = server.messageFlags();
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
        type(&dialog, "txtPOP3Server_Host", server.host());
        type(&dialog, "txtPOP3Server_Port", QString::number(server.imapTlsPort()));
        type(&dialog, "txtPOP3Server_Login", server.user());
        type(&dialog, "txtPOP3Server_Password", server.password());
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
    EXPECT_EQ(work.Port, server.imapTlsPort());
    EXPECT_TRUE(IsImapSource(settings, work.Id));
    EXPECT_EQ(StoredPop3Encryption(settings, work.Id), MailEncryption::Tls);
    EXPECT_EQ(StoredImapFolder(settings, work.Id), "INBOX");

    trigger("actMain_Check");
    trigger("actCheck_Receive");
    EXPECT_TRUE(main->shellDialogs().shown().isEmpty());
    EXPECT_EQ(rows("lvMsgClean_List"), 1);
    ASSERT_EQ(rows("lvMsgSpam_List"), 2);
    EXPECT_EQ(server.messageFlags(), flagsBefore); // a check marks nothing read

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
    ASSERT_FALSE(main->shellDialogs().shown().isEmpty());
    EXPECT_EQ(main->shellDialogs().shown().last().text, IncomingTexts::movedToJunk("Junk"));
    ASSERT_EQ(rows("lvMsgSpam_List"), 1);
    EXPECT_EQ(cell("lvMsgSpam_List", 0, 1), "Offer two");
    EXPECT_FALSE(move->isEnabled()); // the ticked row went
    EXPECT_FALSE(main->commandsHeld());
    EXPECT_FALSE(QFile::exists(main->state().HoldListPath)); // a move keeps nothing on hold

    EXPECT_EQ(server.messageCount(QString(), "Junk"), 1);
    const QList<QByteArray> inbox = server.messages();
    ASSERT_EQ(inbox.size(), 2);
    for (const QByteArray& raw : inbox)
        EXPECT_FALSE(raw.contains("s1@x"));
    for (const QString& flags : server.messageFlags())
        EXPECT_FALSE(flags.contains('S')) << flags.toStdString(); // still unread for every device

    // Deleting the other one takes it alone, by its key from the check.
    spam->model()->setData(spam->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    main->shellDialogs().queueAnswers({"ok", "ok"});
    trigger("actCheckSpam_Delete");
    EXPECT_EQ(main->shellDialogs().shown().last().text, IncomingTexts::Deleted);
    EXPECT_EQ(rows("lvMsgSpam_List"), 0);
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].contains("t1@x"));
    EXPECT_EQ(server.messageCount(QString(), "Junk"), 1);
}

} // namespace
