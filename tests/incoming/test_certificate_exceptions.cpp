// After a check, a source refused for its certificate's trust is offered to the user: look at
// the certificate, trust exactly it for that source, or leave it.
#include "IncomingFakes.h"
#include "incoming/CertificateExceptions.h"
#include "incoming/IncomingCommands.h"
#include "incoming/IncomingTexts.h"
#include "mailaccess/ConnectionSettings.h"
#include "records/Settings.h"
#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

using namespace IncomingTexts;
using namespace Box;

// Loads a test certificate by file name. value(0) gives a null certificate when nothing was found,
// instead of failing on an empty list.
QSslCertificate certificate(const char* name)
{
    return QSslCertificate::fromPath(QStringLiteral(QUILLET_SOURCE_DIR "/tests/mailaccess/data/certificates/")
                                     + QLatin1String(name))
        .value(0);
}

// Plays the user in front of the certificate window: it keeps each view it is shown and returns
// the next scripted answer.
class FakeCertificateDialogs : public CertificateDialogs
{
public:
    explicit FakeCertificateDialogs(EventLog& log) : log(log) {}
    QString showCertificate(const CertificateView& view) override
    {
        views.append(view);
        log.append("certificate " + view.source);
        // Trusts the certificate once the answers run out, so a test scripts an answer only where
        // the user declines.
        return answers.isEmpty() ? QStringLiteral("ok") : answers.takeFirst();
    }
    QList<CertificateView> views;
    QStringList answers;
    EventLog& log;
};

// Two POP3 sources with fixed ids, since a pinned certificate is stored under the source's id and
// not its host.
class CertificateExceptionsTest : public ::testing::Test, public IncomingFixture
{
protected:
    void SetUp() override
    {
        state.SourceList = {pop3Line("home.example", "yes", "0812345abc"),
                            pop3Line("work.example", "yes", "0999999xyz")};
        // File and memory differ on purpose: the extra line in memory would show up in the file if
        // a command saved its own copy of the settings.
        SaveStore(state.SettingsPath, {"Password=tulip"});
        state.SettingsList = {"Password=tulip", "Outgoing=msexpress"}; // the second is not saved
    }
    // Makes the next checks of this host fail with a refusal that carries the certificate and the
    // reasons. The kind decides whether an offer follows.
    void refuse(const QString& host, CertificateRefusal::Kind kind, const char* file = "home-server.pem")
    {
        const QStringList errors{"The certificate is self-signed, and untrusted"};
        access.outcomes[host] = ReceiveOutcome::failed("TLS failure: the server's certificate is not trusted",
                                                       {kind, certificate(file), errors});
    }
    // Reads the file afresh, so the tests compare what was written and not what the run state
    // holds.
    QStringList savedSettings() const
    {
        QStringList lines;
        LoadStore(state.SettingsPath, lines);
        return lines;
    }

    // Can use the log because the fixture is a base class and is complete before this member; the
    // commands below in turn need this object.
    FakeCertificateDialogs certificates{log};
    // The screen is passed twice because it fills two roles, the recording screen and the incoming
    // views.
    IncomingCommands commands{state, dialogs, access, screen, screen, &certificates};
};

TEST_F(CertificateExceptionsTest, TrustedCertificateIsPinnedForItsSourceOnly)
{
    refuse("home.example", CertificateRefusal::Untrusted);
    commands.check();

    const QSslCertificate home = certificate("home-server.pem");
    // The whole sequence is compared: the second source is still read after the first was refused,
    // and the commands are released before any box opens. The report comes first, then question,
    // certificate and confirmation.
    EXPECT_EQ(log,
              (EventLog{"hold commands", "receive pop3 home.example", "receive pop3 work.example", "release commands",
                        "box mistake: " + FailedSourcesIntro
                            + "\nhome.example: TLS failure: the server's certificate is not trusted",
                        "box question: " + certificateUntrusted("home.example"), "certificate home.example",
                        "box info: " + certificateTrusted("home.example")}));
    // Index 0 is the failure report, so the question is 1 and the confirmation 2.
    EXPECT_EQ(dialogs.shown[1].title, TitleConfirm);
    EXPECT_EQ(dialogs.shown[2].title, TitleCompleted);

    ASSERT_EQ(certificates.views.size(), 1);
    const CertificateView& view = certificates.views[0];
    EXPECT_EQ(view.source, "home.example");
    EXPECT_FALSE(view.changed);
    EXPECT_EQ(view.subject, "CN=home-server.example, O=Quillet tests");
    EXPECT_EQ(view.issuer, "CN=home-server.example, O=Quillet tests");
    EXPECT_EQ(view.names, "home-server.example");
    EXPECT_EQ(view.validFrom, home.effectiveDate().toUTC().toString("yyyy-MM-dd hh:mm:ss 'UTC'"));
    EXPECT_EQ(view.validUntil, home.expiryDate().toUTC().toString("yyyy-MM-dd hh:mm:ss 'UTC'"));
    // SHA-256 has 32 bytes; each takes two hex digits and a colon except the last, which makes 32
    // * 3 - 1 = 95 characters.
    EXPECT_EQ(view.fingerprint.size(), 32 * 3 - 1);
    EXPECT_EQ(
        view.fingerprint,
        QString::fromLatin1(QCryptographicHash::hash(home.toDer(), QCryptographicHash::Sha256).toHex(':').toUpper()));
    EXPECT_EQ(view.problems, QStringList{"The certificate is self-signed, and untrusted"});

    // The settings file is read again first, so what was only in memory is not written.
    const QStringList saved = savedSettings();
    // The key ends in the source's id and the value is the DER form in Base64. The Outgoing line
    // is absent, as it was never in the file.
    EXPECT_EQ(saved, (QStringList{"Password=tulip",
                                  "Pop3PinnedCert.0812345abc=" + QString::fromLatin1(home.toDer().toBase64())}));
    // The run state takes over the saved lines, so memory and file agree afterwards.
    EXPECT_EQ(state.SettingsList, saved);
    EXPECT_EQ(PinnedCertificate(saved, "0812345abc"), home);
    // The other source gets no pin, although both are in the same settings.
    EXPECT_TRUE(PinnedCertificate(saved, "0999999xyz").isNull());
}

TEST_F(CertificateExceptionsTest, EitherCancelLeavesTheSettingsAlone)
{
    // Both sources are refused, so one run covers both places to decline: home at the question,
    // work at the certificate itself.
    refuse("home.example", CertificateRefusal::Untrusted);
    refuse("work.example", CertificateRefusal::Untrusted, "other-server.pem");
    dialogs.answers = {"ok", "cancel", "ok"}; // the report, the first question, the second question
    certificates.answers = {"cancel"};
    commands.check();

    // The report and two questions; a fourth box would be the confirmation of a certificate that
    // was trusted.
    EXPECT_EQ(dialogs.shown.size(), 3);
    // Declining the question skips the certificate window, so the one view belongs to
    // work.example.
    ASSERT_EQ(certificates.views.size(), 1);
    EXPECT_EQ(certificates.views[0].source, "work.example");
    EXPECT_EQ(savedSettings(), QStringList{"Password=tulip"});
}

TEST_F(CertificateExceptionsTest, ChangedCertificateIsOfferedWithItsWarning)
{
    QStringList pinned = {"Password=tulip"};
    // The pin is written to the file, because the settings are read from there again before a new
    // one is saved.
    SetPinnedCertificate(pinned, "0812345abc", certificate("home-server.pem"));
    SaveStore(state.SettingsPath, pinned);
    refuse("home.example", CertificateRefusal::Changed, "other-server.pem");
    commands.check();

    // Report, question and confirmation, as for an untrusted certificate; the text of the question
    // is what differs.
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[1].text, certificateChanged("home.example"));
    ASSERT_EQ(certificates.views.size(), 1);
    EXPECT_TRUE(certificates.views[0].changed);
    EXPECT_EQ(certificates.views[0].subject, "CN=other-server.example, O=Quillet tests");
    // The new certificate replaces the old pin under the same id.
    EXPECT_EQ(PinnedCertificate(savedSettings(), "0812345abc"), certificate("other-server.pem"));
}

TEST_F(CertificateExceptionsTest, OtherFailuresAreOnlyReported)
{
    // An Invalid refusal carries a certificate just as an Untrusted one does, so it is the kind
    // that rules out the offer.
    refuse("home.example", CertificateRefusal::Invalid);
    access.outcomes["work.example"] = ReceiveOutcome::failed("login refused: no");
    commands.check();
    // Both failures share one report box, and no question follows it.
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(certificates.views.isEmpty());

    // Without a certificate dialog (quillet-check) there is no offer either.
    refuse("home.example", CertificateRefusal::Untrusted);
    // Leaving out the last argument means there is no certificate dialog.
    IncomingCommands headless{state, dialogs, access, screen, screen};
    // Cleared so that the count below covers the second run alone.
    dialogs.shown.clear();
    headless.check();
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(savedSettings(), QStringList{"Password=tulip"});
}

} // namespace
