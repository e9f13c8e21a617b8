// The POP3 server dialog's encryption choice and trusted certificate, on the real dialog.
#include "mailaccess/CertificateView.h"
#include "settings/ui/TformFormIncomSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One dialog object serves a whole test, so a test that loops over cases hides it at the end of
// each case and opens it again. What one case typed or picked must be undone by setFields for the
// next one to start right.
struct DialogTest : ::testing::Test
{
    // The callback appends to refusals and captures this, so it relies on the list being alive
    // whenever the dialog calls it.
    DialogTest() : dialog(nullptr, [this](const QString& text) { refusals.append(text); }) {}

    // An empty optional means that no encryption is stored. Leaving out pin passes a null
    // certificate, which stands for none being trusted. The ASSERT inside leaves this helper
    // alone, and the calling test goes on.
    void open(const QString& port, std::optional<MailEncryption> encryption,
              const QSslCertificate& pin = QSslCertificate())
    {
        // The values are positional and must follow the member order of Pop3ServerFields. Members
        // after the certificate, such as imap, keep their defaults.
        Pop3ServerFields f{"Home", "pop.home.example", port, "me", "secret", true, encryption, pin};
        dialog.setFields(f);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Looked up by object name at each call, so renaming the widget in the dialog makes this
    // return null.
    QComboBox* encryption() { return dialog.findChild<QComboBox*>("cbPOP3Server_Security"); }
    QComboBox* protocol() { return dialog.findChild<QComboBox*>("cbPOP3Server_Protocol"); }
    // Picks an item as a user does, from the keyboard: the first item is Home, the last End.
    void pick(QComboBox* box, int index)
    {
        box->setFocus();
        // Home gives a known starting point whatever was selected before, so index 1 is Home and
        // one Down, and index 0 is Home alone.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    QLineEdit* port() { return dialog.findChild<QLineEdit*>("txtPOP3Server_Port"); }
    void typePort(const QString& text)
    {
        // Clearing and then typing key by key takes the field through an empty text and partial
        // ports: "995" arrives as "9", "99", "995". The encryption must come out right after the
        // last key in spite of these.
        port()->clear();
        QTest::keyClicks(port(), text);
    }

    // The dialog has the size its rows ask for in the mode shown: no field squeezed below the
    // height it needs, no empty room left by rows that went.
    void expectFitted()
    {
        for (QWidget* field : dialog.findChildren<QWidget*>()) {
            // Hidden fields are skipped, because the rows of the protocol not chosen have no
            // height to check.
            if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field)) && field->isVisible()) {
                EXPECT_GE(field->height(), field->minimumSizeHint().height()) << field->objectName().toStdString();
            }
        }
        // Exact equality catches both faults: a dialog left too tall after rows went and one too
        // small after rows came.
        EXPECT_EQ(dialog.size(), dialog.sizeHint());
    }

    // Declared before dialog: members are built in this order and destroyed in reverse, so the
    // list outlives the dialog that writes to it.
    QStringList refusals;
    TformFormIncomSet dialog;
};

// fromPath returns a list, and value(0) turns an empty one into a null certificate, so an
// unreadable file shows up as isNull() in the caller.
QSslCertificate homeServer()
{
    // QUILLET_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
    // time.
    return QSslCertificate::fromPath(
               QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/home-server.pem"))
        .value(0);
}

TEST_F(DialogTest, EncryptionShowsThePortsDefaultAndFollowsThePortUntilPicked)
{
    using E = MailEncryption;
    const struct
    {
        const char* name;
        const char* port;
        // With std::nullopt the choice comes from the port: 995 shows Tls, 110 shows StartTls.
        std::optional<E> stored;
        bool pickNone; // the user picks "None" in the list before typing the port
        const char* newPort;
        // The choice before and after newPort is typed. A stored Tls on 995 equals that port's
        // default, so it moves to StartTls with 110; a stored StartTls on 995 differs from the
        // default, so it stays. Port 2110 has no default of its own and gives StartTls.
        E shown, after;
    } cases[] = {
        {"nothing stored, 110 to 995", "110", std::nullopt, false, "995", E::StartTls, E::Tls},
        {"nothing stored, 995 to 110", "995", std::nullopt, false, "110", E::Tls, E::StartTls},
        {"nothing stored, 995 to another port", "995", std::nullopt, false, "2110", E::Tls, E::StartTls},
        {"a stored default moves with the port", "995", E::Tls, false, "110", E::Tls, E::StartTls},
        {"STLS stored on 995 stays", "995", E::StartTls, false, "110", E::StartTls, E::StartTls},
        {"None stored stays", "110", E::None, false, "995", E::None, E::None},
        {"picked by the user stays", "110", std::nullopt, true, "995", E::StartTls, E::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.port, c.stored);
        EXPECT_EQ(dialog.fields().encryption, c.shown);
        // The list on screen and the value from fields() must agree, so both are compared with the
        // same expected choice.
        EXPECT_EQ(encryption()->currentText(), Pop3EncryptionCaption(c.shown));
        if (c.pickNone) {
            // End goes to the last item, "None", which counts as the user's own pick and so
            // survives the change from 110 to 995.
            encryption()->setFocus();
            QTest::keyClick(encryption(), Qt::Key_End);
        }
        typePort(c.newPort);
        EXPECT_EQ(dialog.fields().encryption, c.after);
        // Hidden so that the next open() is a real new showing and its wait for exposure means
        // something.
        dialog.hide();
    }
    // The item order matters to the tests that pick by index: 0 is TLS, 1 is STARTTLS, and End
    // reaches None.
    EXPECT_EQ(QStringList({encryption()->itemText(0), encryption()->itemText(1), encryption()->itemText(2)}),
              QStringList({"TLS on connect", "STLS", "None: send the password unencrypted"}));
}

TEST_F(DialogTest, TrustedCertificateIsShownAndCanBeRemoved)
{
    const QSslCertificate pin = homeServer();
    // With a null pin the group would have nothing to show, so the test stops here if the file
    // could not be read.
    ASSERT_FALSE(pin.isNull());
    auto* group = dialog.findChild<QGroupBox*>("grPOP3Server_Certificate");
    auto* text = dialog.findChild<QLabel*>("lbPOP3Server_Certificate");
    auto* remove = dialog.findChild<QPushButton*>("btPOP3Server_RemoveCertificate");

    open("995", MailEncryption::Tls, pin);
    ASSERT_TRUE(group->isVisible());
    const CertificateView view = DescribeCertificate(pin);
    // Each part is looked for separately, which leaves the label free to arrange and word the rest
    // as it likes.
    for (const QString& part : {view.subject, view.fingerprint, view.validFrom, view.validUntil})
        EXPECT_TRUE(text->text().contains(part)) << part.toStdString();
    EXPECT_EQ(dialog.fields().pinned, pin);
    EXPECT_FALSE(dialog.fields().removePin);

    QTest::mouseClick(remove, Qt::LeftButton);
    // The click sets a flag in the fields; as the label then says, the removal itself waits for
    // OK.
    EXPECT_TRUE(dialog.fields().removePin);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(text->text().contains("removed when you click OK"));

    // The next showing starts afresh: another source without a pin shows none.
    dialog.hide();
    // No pin is passed, so both the certificate and the removal flag of the previous showing must
    // be gone.
    open("110", std::nullopt);
    EXPECT_FALSE(group->isVisible());
    EXPECT_FALSE(dialog.fields().removePin);
    EXPECT_TRUE(dialog.fields().pinned.isNull());
}

// Tab walks from the port to the encryption and on to the login; with a pin, from the password
// to the certificate's text and its Remove button. Each has a name for screen readers.
TEST_F(DialogTest, NewControlsAreReachedByTabAndNamed)
{
    // The pin makes the certificate group visible; Tab passes over hidden controls, and the second
    // walk needs them.
    open("110", std::nullopt, homeServer());
    // QApplication::focusWidget() stays null until a window of the application is active.
    QApplication::setActiveWindow(&dialog);
    const struct
    {
        const char* from;
        QStringList names; // accessible names of the widgets Tab reaches, in order
    } walks[] = {
        {"txtPOP3Server_Port", {"Encryption", "Login"}},
        {"txtPOP3Server_Password", {"Trusted certificate", "Remove trusted certificate"}},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.from);
        QWidget* start = dialog.findChild<QWidget*>(walk.from);
        start->setFocus();
        // Activation may take a few turns of the event loop, so this waits for the focus instead
        // of checking once.
        QTRY_COMPARE(QApplication::focusWidget(), start);
        for (const QString& name : walk.names) {
            // The key goes to whatever holds the focus now, so each turn continues from the widget
            // the last one reached.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(now);
            // A push button without an accessible name is announced by its text, so the text is
            // taken as its name.
            const QString shown =
                now->accessibleName().isEmpty()
                    ? (qobject_cast<QPushButton*>(now) ? qobject_cast<QPushButton*>(now)->text() : QString())
                    : now->accessibleName();
            EXPECT_EQ(shown, name);
        }
    }
}

// The port follows the protocol and the encryption while it is still a default the user has
// not typed over; the encryption's STARTTLS choice is named as each protocol names it.
TEST_F(DialogTest, PortFollowsTheProtocolAndTheEncryptionUntilTyped)
{
    // Imap and Pop3 pick items 1 and 0 of the protocol list, PickTls and PickStartTls items 0 and
    // 1 of the encryption list.
    enum Step { Imap, Pop3, PickTls, PickStartTls, Type2000 };
    const struct
    {
        const char* name;
        const char* port;
        // Played in order. In the fourth case 110 becomes 143 with Imap, 993 with PickTls and 995
        // with Pop3, because the encryption picked is kept when the protocol changes.
        QList<Step> steps;
        const char* portAfter;
        bool imapAfter;
    } cases[] = {
        {"new source to IMAP", "110", {Imap}, "143", true},
        {"IMAP with TLS", "110", {Imap, PickTls}, "993", true},
        {"TLS first, then IMAP", "110", {PickTls, Imap}, "993", true},
        {"IMAP over TLS back to POP3", "110", {Imap, PickTls, Pop3}, "995", false},
        {"POP3 TLS back to STARTTLS", "995", {PickStartTls}, "110", false},
        {"a typed port stays", "110", {Type2000, Imap, PickTls}, "2000", true},
        {"a stored port of its own stays", "2110", {Imap}, "2110", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is stored, so the encryption starts from the port: 110 begins as STARTTLS, 995
        // as TLS.
        open(c.port, std::nullopt);
        for (Step step : c.steps) {
            switch (step) {
            case Imap:
                pick(protocol(), 1);
                break;
            case Pop3:
                pick(protocol(), 0);
                break;
            case PickTls:
                pick(encryption(), 0);
                break;
            case PickStartTls:
                pick(encryption(), 1);
                break;
            case Type2000:
                // Typing makes the port the user's own, so the later change to IMAP and the TLS
                // pick leave 2000 alone.
                typePort("2000");
                break;
            }
        }
        EXPECT_EQ(port()->text(), c.portAfter);
        EXPECT_EQ(dialog.fields().imap, c.imapAfter);
        // Item 1 is renamed when the protocol changes, so it is read after the last step.
        EXPECT_EQ(encryption()->itemText(1), c.imapAfter ? "STARTTLS" : "STLS");
        dialog.hide();
    }
    EXPECT_EQ(QStringList({protocol()->itemText(0), protocol()->itemText(1)}), QStringList({"POP3", "IMAP"}));
}

TEST_F(DialogTest, ImapFieldsAreShownForImapAloneAndReachedByTab)
{
    auto* folder = dialog.findChild<QLineEdit*>("txtPOP3Server_Folder");
    auto* junk = dialog.findChild<QLineEdit*>("txtPOP3Server_JunkFolder");
    auto* move = dialog.findChild<QCheckBox*>("cbPOP3Server_MoveSpam");
    // open() has no parameters for the IMAP fields, so this test fills and shows the dialog
    // itself. With no encryption stored, port 993 must lead to "TLS on connect".
    Pop3ServerFields f{"Work", "imap.work.example", "993", "me", "secret", true, std::nullopt, QSslCertificate()};
    f.imap = true;
    f.folder = "Lists";
    f.junkFolder = "Spam";
    f.moveSpam = true;
    dialog.setFields(f);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    expectFitted(); // shown at once in IMAP mode, no row squeezed
    EXPECT_EQ(encryption()->currentText(), "TLS on connect");
    // The casts give the braced list one element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(folder), static_cast<QWidget*>(junk), static_cast<QWidget*>(move)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();

    // From the password on through the IMAP rows, each with its name.
    dialog.findChild<QLineEdit*>("txtPOP3Server_Password")->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // A check box is named by its own text, the line edits by their accessible names.
        reached << (qobject_cast<QCheckBox*>(now) ? qobject_cast<QCheckBox*>(now)->text() : now->accessibleName());
    }
    EXPECT_EQ(reached, QStringList({"Folder", "Junk folder", "move Likely spam to the Junk folder after each check"}));

    // Space unticks the box that was loaded as ticked; the two folder names must come through
    // unchanged.
    QTest::keyClick(move, Qt::Key_Space);
    Pop3ServerFields typed = dialog.fields();
    EXPECT_TRUE(typed.imap);
    EXPECT_EQ(typed.folder, "Lists");
    EXPECT_EQ(typed.junkFolder, "Spam");
    EXPECT_FALSE(typed.moveSpam);

    // The rows come and go about the dialog's centre: it does not wander off to one side.
    const QPoint centre = dialog.frameGeometry().center();
    pick(protocol(), 0);
    for (QWidget* w : {static_cast<QWidget*>(folder), static_cast<QWidget*>(junk), static_cast<QWidget*>(move)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // An odd change in height cannot be split evenly above and below, so the centre may be off by
    // one pixel.
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 1);
    expectFitted();
    const int pop3Height = dialog.height();
    pick(protocol(), 1);
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 1);
    expectFitted();
    EXPECT_GT(dialog.height(), pop3Height) << "the IMAP rows take room of their own";
    pick(protocol(), 0);
    // The port followed each switch: 993 for IMAP over TLS, 995 for POP3 over TLS.
    EXPECT_EQ(port()->text(), "995");
    EXPECT_FALSE(dialog.fields().imap);
}

} // namespace
