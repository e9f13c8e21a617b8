// The POP3 server dialog's encryption choice and trusted certificate, on the real dialog.
#include "mailaccess/CertificateView.h"
#include "settings/ui/TformFormIncomSet.h"

#include <QApplication>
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

struct DialogTest : ::testing::Test
{
    DialogTest() : dialog(nullptr, [this](const QString& text) { refusals.append(text); }) {}

    void open(const QString& port, std::optional<Pop3Encryption> encryption, const QSslCertificate& pin = QSslCertificate())
    {
        Pop3ServerFields f{"Home", "pop.home.example", port, "me", "secret", true, encryption, pin};
        dialog.setFields(f);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QComboBox* encryption() { return dialog.findChild<QComboBox*>("cbPOP3Server_Security"); }
    QLineEdit* port() { return dialog.findChild<QLineEdit*>("txtPOP3Server_Port"); }
    void typePort(const QString& text)
    {
        port()->clear();
        QTest::keyClicks(port(), text);
    }

    QStringList refusals;
    TformFormIncomSet dialog;
};

QSslCertificate homeServer()
{
    return QSslCertificate::fromPath(QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/home-server.pem"))
        .value(0);
}

TEST_F(DialogTest, EncryptionShowsThePortsDefaultAndFollowsThePortUntilPicked)
{
    using E = Pop3Encryption;
    const struct
    {
        const char* name;
        const char* port;
        std::optional<E> stored;
        bool pickNone; // the user picks "None" in the list before typing the port
        const char* newPort;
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
        EXPECT_EQ(encryption()->currentText(), Pop3EncryptionCaption(c.shown));
        if (c.pickNone) {
            encryption()->setFocus();
            QTest::keyClick(encryption(), Qt::Key_End);
        }
        typePort(c.newPort);
        EXPECT_EQ(dialog.fields().encryption, c.after);
        dialog.hide();
    }
    EXPECT_EQ(QStringList({encryption()->itemText(0), encryption()->itemText(1), encryption()->itemText(2)}),
              QStringList({"TLS on connect", "STLS", "None: send the password unencrypted"}));
}

TEST_F(DialogTest, TrustedCertificateIsShownAndCanBeRemoved)
{
    const QSslCertificate pin = homeServer();
    ASSERT_FALSE(pin.isNull());
    auto* group = dialog.findChild<QGroupBox*>("grPOP3Server_Certificate");
    auto* text = dialog.findChild<QLabel*>("lbPOP3Server_Certificate");
    auto* remove = dialog.findChild<QPushButton*>("btPOP3Server_RemoveCertificate");

    open("995", Pop3Encryption::Tls, pin);
    ASSERT_TRUE(group->isVisible());
    const CertificateView view = DescribeCertificate(pin);
    for (const QString& part : {view.subject, view.fingerprint, view.validFrom, view.validUntil})
        EXPECT_TRUE(text->text().contains(part)) << part.toStdString();
    EXPECT_EQ(dialog.fields().pinned, pin);
    EXPECT_FALSE(dialog.fields().removePin);

    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(dialog.fields().removePin);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(text->text().contains("removed when you click OK"));

    // The next showing starts afresh: another source without a pin shows none.
    dialog.hide();
    open("110", std::nullopt);
    EXPECT_FALSE(group->isVisible());
    EXPECT_FALSE(dialog.fields().removePin);
    EXPECT_TRUE(dialog.fields().pinned.isNull());
}

// Tab walks from the port to the encryption and on to the login; with a pin, from the password
// to the certificate's text and its Remove button. Each has a name for screen readers.
TEST_F(DialogTest, NewControlsAreReachedByTabAndNamed)
{
    open("110", std::nullopt, homeServer());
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
        QTRY_COMPARE(QApplication::focusWidget(), start);
        for (const QString& name : walk.names) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(now);
            const QString shown = now->accessibleName().isEmpty()
                                      ? (qobject_cast<QPushButton*>(now) ? qobject_cast<QPushButton*>(now)->text() : QString())
                                      : now->accessibleName();
            EXPECT_EQ(shown, name);
        }
    }
}

} // namespace
