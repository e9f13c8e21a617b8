// The "Mailing agents" screen in the real main window: a POP3 source for a real dovecot added
// through the real dialog, completed, then used by Check messages to sort the mail.
#include "support/DovecotServer.h"
#include "support/MainWindowTest.h"
#include "mailaccess/CertificateView.h"
#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/Pop3Mail.h"
#include "records/RPOP3Host.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "settings/SettingsTexts.h"
#include "settings/ui/TformFormIncomSet.h"
#include "settings/ui/TformSendSettings.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/TformMain.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The id goes between the angle brackets, so "t1@x" becomes "<t1@x>". Lines end with CR LF and an
// empty line parts the headers from the body, as mail requires. The three texts go in with one
// arg() call, which fills the places in a single pass, so a "%2" inside an id or subject would
// stay as it is.
QByteArray rawMessage(const QString& id, const QString& subject, const QString& body)
{
    return QStringLiteral("Message-ID: <%1>\r\nFrom: Someone <someone@x.org>\r\nTo: alice@example.org\r\n"
                          "Subject: %2\r\nDate: Mon, 14 Dec 2026 09:12:40 +0100\r\n\r\n%3\r\n")
        .arg(id, subject, body)
        .toUtf8();
}

// Each test gets its own dovecot with three messages, a program folder pointing at it, and a main
// window opened over that folder. A test that changes the files in the folder afterwards has to
// call startMain() again, or work with the window opened before the change.
class MailSourcesWindowTest : public MainWindowTest
{
protected:
    // The order matters: the server has to run before its authority file can go into the settings,
    // and the settings have to be on disk before the window opens. A failed ASSERT here makes
    // gtest skip the test body, so the tests can rely on a running server.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        server.addMessage(rawMessage("t1@x", "about the tulip", "tagged"));
        server.addMessage(rawMessage("s1@x", "Offer one", "buy"));
        server.addMessage(rawMessage("s2@x", "Offer two", "buy more"));
        QStringList settings;
        // The first message has this word in its subject and the two offers do not, which is what
        // the clean and spam counts after Check messages rest on.
        SetSetting(settings, SettingKeys::Password, "tulip");
        SetSetting(settings, SettingKeys::CaFile, server.caFile()); // the test server's own authority
        // Nothing creates these two paths, so the local mail found on the computer that runs the
        // tests cannot change the result. The tests of the local-mail section need the missing
        // Maildir: it gives the "not found" state and the visible Create button.
        SetSetting(settings, SettingKeys::MaildirPath, folder.filePath("no-maildir"));
        SetSetting(settings, SettingKeys::MailSpoolPath, folder.filePath("no-spool"));
        SaveStore(folder.filePath("generalset.vdb"), settings);
        startMain();
    }
    // The main window over the program folder as it is now.
    void startMain()
    {
        // The old window is destroyed before the new one is built. Widget pointers and model
        // indexes taken from it are dangling after this call and have to be looked up again.
        main.reset();
        startWindow();
    }

    // Runs work on the POP3 server dialog once it is up, while the command waits for it.
    void onDialog(std::function<void(TformFormIncomSet*)> work)
    {
        QTimer::singleShot(0, main.get(), [this, work] {
            auto* dialog = main->findChild<TformFormIncomSet*>(QStringLiteral("TformFormIncomSet"));
            ASSERT_TRUE(dialog);
            QTRY_VERIFY(dialog->isVisible());
            work(dialog);
            // Closes a dialog that the work left open, or that a failed ASSERT inside the work
            // left behind. Without this the command would keep waiting and the test would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // Looked up at each call and not kept, so it finds the list of the current window after
    // startMain().
    QTreeView* list() { return main->findChild<QTreeView*>(QStringLiteral("lvPOP3_List")); }

    DovecotServer server;
};

TEST_F(MailSourcesWindowTest, AddADovecotSourceCompleteAndCheckTheMail)
{
    trigger("actMain_Mailing");
    EXPECT_EQ(main->state().CurrentMode, "mail_servers");
    EXPECT_EQ(list()->model()->rowCount(), 0);
    EXPECT_FALSE(main->action("actMailing_Edit")->isEnabled());

    // The answer for the message that the refused OK brings up. It is queued ahead because that
    // message appears while the click on OK is still being handled.
    main->shellDialogs().queueAnswers({"ok"});
    bool seen = false;
    onDialog([&](TformFormIncomSet* dialog) {
        seen = true;
        EXPECT_EQ(dialog->title(), "ADD NEW POP3 SERVER");
        // The distance is |dx| + |dy|, which leaves room for rounding and window frames: 2 and 2
        // pixels off pass, 3 and 2 do not.
        EXPECT_LE((dialog->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 4);
        EXPECT_EQ(dialog->focusWidget(), dialog->findChild<QLineEdit*>("txtPOP3Server_Name"));
        // 110 is the standard POP3 port. The test server listens on a port of its own, so the
        // stored port checked further down shows that the typed one was taken.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("txtPOP3Server_Port")->text(), "110");
        type(dialog, "txtPOP3Server_Name", "Test dovecot");
        type(dialog, "txtPOP3Server_Host", server.host());
        type(dialog, "txtPOP3Server_Port", QString::number(server.plainPort()));
        type(dialog, "txtPOP3Server_Login", server.user());
        click(dialog, "btControl_OK"); // no password yet: refused, the dialog stays
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(main->shellDialogs().shown().last().text, SettingsTexts::NoServerPassword);
        type(dialog, "txtPOP3Server_Password", server.password());
        click(dialog, "btControl_OK");
        EXPECT_FALSE(dialog->isVisible());
    });
    trigger("actMailing_Add");
    // The trigger returns only after the dialog has closed, so the work has run by now. Without
    // this check a dialog that never came up would leave all expectations inside the lambda
    // untested.
    ASSERT_TRUE(seen);
    ASSERT_EQ(list()->model()->rowCount(), 1);
    const QModelIndex row = list()->model()->index(0, 0);
    EXPECT_EQ(row.data().toString(), "Test dovecot");
    EXPECT_EQ(row.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // The added source is chosen at once, which is why Edit comes on without a click on the row.
    EXPECT_EQ(main->state().SourceIndex, 0);
    EXPECT_TRUE(main->action("actMailing_Edit")->isEnabled());

    // A double click edits: the dialog now opens at the main window's corner.
    const QRect rect = list()->visualRect(row);
    // The mouse events go to the viewport because visualRect gives viewport coordinates; sent to
    // the view itself, they would be off by its frame and header.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    onDialog([&](TformFormIncomSet* dialog) {
        EXPECT_EQ(dialog->title(), "EDIT POP3 SERVER");
        EXPECT_EQ(dialog->pos(), main->frameGeometry().topLeft());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("txtPOP3Server_Password")->text(), server.password());
        // Cancel keeps the source as it was added, so the stored values compared below are those
        // typed in the first dialog.
        click(dialog, "btControl_Cancel");
    });
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());

    // Complete from the bottom bar writes the source; the password is stored protected.
    QTest::mouseClick(main->findChild<QWidget*>("panWorkArea_Bottom")->findChild<QPushButton*>("btControl_OK"),
                      Qt::LeftButton);
    EXPECT_EQ(main->state().CurrentMode, "main");
    QStringList stored;
    ASSERT_TRUE(LoadStore(folder.filePath("pop3.vdb"), stored));
    ASSERT_EQ(stored.size(), 1);
    RPOP3Host source;
    StrToPOP3Host(stored[0], source);
    EXPECT_EQ(source.Host, server.host());
    EXPECT_EQ(source.Port, server.plainPort());
    // Belongs with the check after the next: the password comes back whole through StrToPOP3Host,
    // yet the stored line does not hold it as plain text.
    EXPECT_EQ(source.Password, server.password());
    EXPECT_FALSE(stored[0].contains(server.password()));
    QStringList settings;
    ASSERT_TRUE(LoadStore(folder.filePath("generalset.vdb"), settings));
    // The security mode is kept in the general settings under the id of the source, not in the
    // POP3 record. The dialog's choice was left alone, so "starttls" is what a new source gets by
    // default.
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3Security.forSource(source.Id)), "starttls");

    trigger("actMain_Check");
    trigger("actCheck_Receive");
    EXPECT_EQ(main->findChild<QTreeView*>("lvMsgClean_List")->model()->rowCount(), 1);
    EXPECT_EQ(main->findChild<QTreeView*>("lvMsgSpam_List")->model()->rowCount(), 2);
    EXPECT_EQ(main->action("actLetters_Spam")->text(), "Likely spam : 2");

    // In a new run nothing is chosen; the keys choose the source as a click does, and Edit and
    // Remove come on.
    startMain();
    trigger("actMain_Mailing");
    EXPECT_FALSE(main->action("actMailing_Edit")->isEnabled());
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Home);
    EXPECT_EQ(main->state().SourceIndex, 0);
    EXPECT_TRUE(main->action("actMailing_Edit")->isEnabled());
    EXPECT_TRUE(main->action("actMailing_Delete")->isEnabled());
}

// A source with a trusted certificate and a certificate authority file: the dialog shows the
// certificate and removes it, the screen's No file clears the file, Complete writes both.
TEST_F(MailSourcesWindowTest, TrustedCertificateAndCertificateAuthorityFileAreManagedOnTheScreen)
{
    // The record and its settings are tied together by this id alone, so the same value has to be
    // used for the certificate, the source and the checks at the end.
    const QString id = "0102003abc";
    QStringList settings;
    // Starts from the settings that SetUp saved, so that saving the list again does not drop them.
    LoadStore(folder.filePath("generalset.vdb"), settings);
    SetSetting(settings, SettingKeys::CaFile, server.caFile());
    SetPinnedCertificate(settings, id, server.serverCertificate());
    SaveStore(folder.filePath("generalset.vdb"), settings);
    RPOP3Host source = server.source(id);
    source.Name = "Test dovecot";
    // The window from SetUp was opened before this source and its certificate were on disk, so it
    // is opened anew once both files are written.
    SaveStore(folder.filePath("pop3.vdb"), {POP3HostToStr(source)});
    startMain();

    trigger("actMain_Mailing");
    auto* caFile = main->findChild<QLineEdit*>("edCaFile");
    ASSERT_TRUE(caFile);
    EXPECT_EQ(caFile->text(), server.caFile());
    // Chooses the source first, since the Edit action is off while no source is chosen.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualRect(list()->model()->index(0, 0)).center());
    bool seen = false;
    onDialog([&](TformFormIncomSet* dialog) {
        seen = true;
        // STLS is the name of the POP3 command. The same mode is stored as "starttls", as the
        // check after Complete shows.
        EXPECT_EQ(dialog->findChild<QComboBox*>("cbPOP3Server_Security")->currentText(), "STLS");
        // A failed ASSERT leaves only this lambda, not the test; onDialog then closes the dialog
        // and the test goes on after the trigger.
        ASSERT_TRUE(dialog->findChild<QWidget*>("grPOP3Server_Certificate")->isVisible());
        EXPECT_TRUE(dialog->findChild<QLabel*>("lbPOP3Server_Certificate")
                        ->text()
                        .contains(DescribeCertificate(server.serverCertificate()).fingerprint));
        // Takes the certificate out of the dialog's source only. The settings file is looked at
        // after OK and Complete, where its entry has to read as empty.
        click(dialog, "btPOP3Server_RemoveCertificate");
        click(dialog, "btControl_OK");
        EXPECT_FALSE(dialog->isVisible());
    });
    trigger("actMailing_Edit");
    ASSERT_TRUE(seen);
    auto* clear = main->findChild<QPushButton*>("btCaFile_Clear");
    ASSERT_TRUE(clear && clear->isEnabled());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(caFile->text(), "");
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_EQ(caFile->placeholderText(), SettingsTexts::CaFileNone);

    trigger("actMailing_Complete");
    ASSERT_TRUE(LoadStore(folder.filePath("generalset.vdb"), settings));
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3Security.forSource(id)), "starttls");
    EXPECT_EQ(GetSetting(settings, SettingKeys::Pop3PinnedCert.forSource(id)), "");
    EXPECT_EQ(GetSetting(settings, SettingKeys::CaFile), "");
}

} // namespace

// The list by keys: the first Down highlights the first row (not the second), and Enter on a
// row does what a double click does: Edit, here on the server of that row.
TEST_F(MailSourcesWindowTest, FirstDownHighlightsTheFirstRowAndEnterEditsIt)
{
    // The sources go straight into the state of the window, so no file is written and no reopening
    // is needed. They are added before the screen is opened, and the lower-case names serve as ids
    // to keep the two apart.
    for (const char* name : {"First", "Second"}) {
        RPOP3Host source = server.source(QString::fromLatin1(name).toLower());
        source.Name = QLatin1String(name);
        main->state().SourceList.append(POP3HostToStr(source));
    }
    trigger("actMain_Mailing");
    QTreeView* view = list();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(main->state().SourceIndex, 0);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(0, {}));

    // Doubles as the proof that the dialog came up: it stays empty if the work never ran. The work
    // closes nothing itself and leaves that to onDialog.
    QString shownName;
    onDialog([&](TformFormIncomSet* dialog) {
        shownName = dialog->findChild<QLineEdit*>(QStringLiteral("txtPOP3Server_Name"))->text();
    });
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(shownName, "First");
}

// On a computer without local mail, the sending dialog sets up an SMTP server, and the
// Outlook Express row appears, saying what it stands for here.
TEST_F(MailSourcesWindowTest, TheSendingDialogSetsUpAnSmtpServerAndTheAgentRowAppears)
{
    trigger("actMain_Mailing");
    EXPECT_EQ(list()->model()->rowCount(), 0);
    EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("lbMaildir_State"))->text(), "not found");
    EXPECT_TRUE(main->findChild<QPushButton*>(QStringLiteral("btMaildir_Create"))->isVisible());

    // Written out here because onDialog looks for the POP3 server dialog only. As there, the timer
    // has to be set before the click that opens the dialog.
    QTimer::singleShot(0, main.get(), [this] {
        auto* dialog = main->findChild<TformSendSettings*>(QStringLiteral("TformSendSettings"));
        ASSERT_TRUE(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->findChild<QRadioButton*>(QStringLiteral("rbSend_Smtp"))->click();
        // No port or security is entered, so the "587 (STARTTLS)" expected in the row comes from
        // the defaults of the dialog.
        const std::pair<const char*, const char*> typed[] = {{"txtSmtp_Host", "smtp.example.org"},
                                                             {"txtSmtp_Login", "eva"},
                                                             {"txtSmtp_Password", "s3cret"},
                                                             {"txtSmtp_From", "eva@example.org"}};
        for (const auto& [field, text] : typed)
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QLatin1String(field)), QLatin1String(text));
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtSmtp_Password"))->echoMode(), QLineEdit::Password);
        // Pictures are saved only when this variable names a folder; the checks do not depend on
        // it.
        if (QString dir = qEnvironmentVariable("QUILLET_GRAB_DIR"); !dir.isEmpty())
            dialog->grab().save(dir + QStringLiteral("/sending-dialog.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("btControl_OK"))->click();
    });
    main->findChild<QPushButton*>(QStringLiteral("btSending_Choose"))->click();

    // No POP3 source was added, so the one row can only be the sending agent.
    ASSERT_EQ(list()->model()->rowCount(), 1);
    EXPECT_EQ(list()->model()->index(0, 0).data().toString(), "Outlook Express");
    EXPECT_TRUE(list()->model()->index(0, 1).data().toString().contains(
        "sends through the SMTP server smtp.example.org:587 (STARTTLS), sender eva@example.org"));
    EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("lbSending_State"))->text(), "set up");
    if (QString dir = qEnvironmentVariable("QUILLET_GRAB_DIR"); !dir.isEmpty())
        main->grab().save(dir + QStringLiteral("/mailing-agents.png"));
}

// Tab walks the local-mail section as it is seen: the Maildir's Choose, its Create, then the
// spool's path.
TEST_F(MailSourcesWindowTest, TabWalksTheLocalMailRowsInTheirOrder)
{
    trigger("actMain_Mailing");
    auto* choose = main->findChild<QWidget*>(QStringLiteral("btMaildir_Choose"));
    auto* create = main->findChild<QWidget*>(QStringLiteral("btMaildir_Create"));
    auto* spool = main->findChild<QWidget*>(QStringLiteral("edMailSpool"));
    ASSERT_TRUE(choose && create && spool);
    // Tab passes over hidden widgets, so with an existing Maildir and no Create button the walk
    // would go straight on. This check tells that case apart from a wrong order.
    ASSERT_TRUE(create->isVisible());
    choose->setFocus();
    QTest::keyClick(choose, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), create);
    QTest::keyClick(create, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), spool);
}
