// "Post tag online" against the stand-in tag web service on loopback.
#include "SettingsFakes.h"

#include "support/FakeTagService.h"
#include "support/RecordingScreen.h"

#include "mailaccess/TagService.h"
#include "records/QuilletError.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "settings/TagController.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A blank, & and = would break the query if sent raw; the request test expects them as %20, %26
// and %3D.
const QString Tag = QStringLiteral("Blue & sun=flower");

// Box, dialogs and screen write into one log, so a test can compare the order of steps across all
// three as a single list.
class TagPostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.setFolder(folder.path());
        ASSERT_TRUE(service.listen());
        service.setAccounts({QStringLiteral("AB12")});
        SetSetting(state.SettingsList, SettingKeys::Password, Tag);
        SetSetting(state.SettingsList, SettingKeys::TagServiceUrl, service.baseUrl().toString());
        // In small letters here, in capitals at the service: the request must carry AB12 while the
        // setting keeps what was entered.
        SetSetting(state.SettingsList, SettingKeys::AccountId, QStringLiteral("ab12"));
    }
    QString host() const { return TagServiceHost(service.baseUrl()); }
    // The failure of the request itself, as the generic error report gets it.
    QString failureOfPost()
    {
        // Only QuilletError counts as the failure; a message box shown by post() does not, and
        // gives "no failure". Each call posts again.
        try {
            controller.post();
        } catch (const QuilletError& e) {
            return e.message();
        }
        return QStringLiteral("no failure");
    }

    // Order matters: members are built from top to bottom and destroyed in reverse, and the fakes
    // and the controller refer to those above them.
    QTemporaryDir folder;
    RunState state;
    EventLog log;
    FakeDialogs box{log};
    ScriptedSettingsDialogs dialogs{log};
    RecordingScreen screen{state, &log};
    FakeTagService service;
    TagPostController controller{state, box, dialogs, screen};
};

} // namespace

TEST_F(TagPostTest, EachReplyGivesItsMessage)
{
    const Shown failure{Box::KindMistake, Box::TitleRestricted, TagPostTexts::failure(host())};
    // The reply words are matched to the letter, the tag without regard to case. Nothing is
    // trimmed, so the right tag followed by \r\n counts as a failure, like a reply that is not
    // recognised.
    const struct
    {
        const char* name;
        QByteArray reply;
        Shown expected;
    } rows[] = {
        {"unknown account",
         "noregcode",
         {Box::KindMistake, Box::TitleRestricted, TagPostTexts::accountNotFound(host())}},
        {"tag not stored", "notag", failure},
        {"no e-mail address", "noemail", {Box::KindMistake, Box::TitleRestricted, TagPostTexts::noEmail(host())}},
        {"empty", "", failure},
        {"service failed", "mistake", failure},
        {"the tag", Tag.toUtf8(), {Box::KindInfo, Box::TitleCompleted, TagPostTexts::saved(host())}},
        {"the tag in other letter case",
         "bLUE & SUN=FLOWER",
         {Box::KindInfo, Box::TitleCompleted, TagPostTexts::saved(host())}},
        {"the tag and a line break", Tag.toUtf8() + "\r\n", failure},
        {"a reply word in capitals", "NOTAG", failure},
        {"anything else", "<html>busy</html>", failure},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        box.shown.clear();
        service.setReply(row.reply);
        controller.post();
        EXPECT_EQ(box.shown, QList<Shown>{row.expected});
    }
    // The rows above compare with TagPostTexts itself and would follow a changed wording; here it
    // is written out once.
    EXPECT_EQ(TagPostTexts::failure(QStringLiteral("quillet.example.org")),
              QStringLiteral(
                  "The operation could not be performed, either because you are not connected to the Internet "
                  "or there are technical difficulties on the quillet.example.org server. Please try again later."));
}

TEST_F(TagPostTest, TheRequestCarriesTheIdentifierInCapitalsAndTheStoredTagWhileCommandsAreHeld)
{
    controller.post();

    ASSERT_EQ(service.requests().size(), 1);
    const QByteArray head = service.requests().first();
    // The doubled && is part of the expected line, so joining the two fields with a single &
    // fails.
    EXPECT_EQ(head.left(head.indexOf("\r\n")),
              "GET /cgi-bin/quillet1reg.exe/step97changetag?regCode=AB12&&regTag=Blue%20%26%20sun%3Dflower HTTP/1.1");
    // The account is asked for before the commands are held, and the wait window closes before
    // they are released; the result box comes last, when the program can be used again.
    EXPECT_EQ(log, (EventLog{"account dialog: ab12", "hold commands", "wait: " + host(), "close wait",
                             "release commands", "box info: " + TagPostTexts::saved(host())}));
    EXPECT_FALSE(QFile::exists(state.SettingsPath)) << "an unchanged identifier writes nothing";
}

TEST_F(TagPostTest, WithoutATagNothingIsAskedOrSent)
{
    SetSetting(state.SettingsList, SettingKeys::Password, QString());
    controller.post();
    EXPECT_EQ(box.shown, (QList<Shown>{{Box::KindMistake, Box::TitleRestricted, TagPostTexts::NoTag}}));
    // The one entry is the box itself: no account dialog, hold or wait came before it.
    EXPECT_EQ(log.size(), 1);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(TagPostTest, AStoredTagLongerThanATagMayBeIsRefusedAndNothingSent)
{
    // Put straight into the settings, past the tag dialog, so post() has to check the length
    // itself.
    SetSetting(state.SettingsList, SettingKeys::Password, QString(10000, u't'));
    controller.post();
    EXPECT_EQ(box.shown, (QList<Shown>{{Box::KindMistake, Box::TitleRestricted, TagTexts::StoredTooLong(10000)}}));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(TagPostTest, TheIdentifierIsEnteredInTheProgramAndStored)
{
    SetSetting(state.SettingsList, SettingKeys::AccountId, QString());
    // Plays the user: blanks alone are refused with a box and leave the session open for a second
    // try, which is trimmed. Otherwise "ab12" is stored as typed; capitals are made for the
    // request only.
    dialogs.onAccount = [&](TagAccountSession& s) {
        EXPECT_EQ(s.accountId(), QString());
        EXPECT_EQ(s.host(), host());
        EXPECT_FALSE(s.ok(QStringLiteral("  \n")));
        EXPECT_EQ(box.shown.last().text, TagPostTexts::NoAccountId);
        return s.ok(QStringLiteral(" ab12\r\n")) ? Box::AnswerOk : Box::AnswerCancel;
    };
    controller.post();
    EXPECT_EQ(GetSetting(state.SettingsList, SettingKeys::AccountId), QStringLiteral("ab12"));
    QStringList stored;
    ASSERT_TRUE(LoadStore(state.SettingsPath, stored));
    EXPECT_EQ(GetSetting(stored, SettingKeys::AccountId), QStringLiteral("ab12"));
    EXPECT_EQ(box.shown.last().text, TagPostTexts::saved(host()));

    // Cancel in the account dialog: nothing is sent.
    dialogs.onAccount = [](TagAccountSession&) { return Box::AnswerCancel; };
    controller.post();
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(TagPostTest, AFailedRequestEndsTheCommandWithItsReasonAndReleasesTheWindow)
{
    service.setStatus(404, "Not Found");
    EXPECT_EQ(failureOfPost(),
              QStringLiteral("The tag web service at %1 answered with the HTTP status 404 Not Found.").arg(host()));
    EXPECT_TRUE(box.shown.isEmpty());
    // An exception leaves post() here, and the window must still be closed and the commands
    // released.
    EXPECT_EQ(log.mid(log.size() - 2), (EventLog{"close wait", "release commands"}));

    // Listening and closing again yields a port number that was just free, so the connection is
    // refused at once instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    SetSetting(state.SettingsList, SettingKeys::TagServiceUrl,
               QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    EXPECT_TRUE(failureOfPost().contains(QStringLiteral("Connection refused"))) << failureOfPost().toStdString();
    EXPECT_TRUE(box.shown.isEmpty());

    // Plain http passes for the loopback address, as above, but not for this host.
    SetSetting(state.SettingsList, SettingKeys::TagServiceUrl, QStringLiteral("http://tags.example.org"));
    EXPECT_TRUE(failureOfPost().contains(QStringLiteral("https://"))) << "no identifier is sent unencrypted";
}

TEST_F(TagPostTest, ASilentServerTimesOutAndCancelEndsTheWaitWithoutAMessage)
{
    service.setSilent(true);
    controller.setTimeoutMs(200);
    EXPECT_EQ(failureOfPost(),
              QStringLiteral("The tag web service at %1 did not answer within 0.2 seconds.").arg(host()));

    // Back to the normal limit, so that Cancel ends the wait and not the clock. Cancelling from
    // requestReceived makes sure post() is already waiting.
    controller.setTimeoutMs(TagServiceTimeoutMs);
    log.clear();
    QObject::connect(&service, &FakeTagService::requestReceived, [&] {
        ASSERT_TRUE(dialogs.cancelWait);
        dialogs.cancelWait();
    });
    // Called directly: a QuilletError would fail the test, so cancelling must return quietly.
    controller.post();
    EXPECT_TRUE(box.shown.isEmpty());
    EXPECT_EQ(log.mid(log.size() - 2), (EventLog{"close wait", "release commands"}));
}

TEST_F(TagPostTest, TlsIsVerifiedWithTheSystemsAuthoritiesAndThoseOfTheCaFileSetting)
{
    QTemporaryDir certs;
    QString error;
    FakeTagService tls;
    ASSERT_TRUE(tls.listenTls(certs.path(), &error)) << error.toStdString();
    tls.setAccounts({QStringLiteral("AB12")});
    SetSetting(state.SettingsList, SettingKeys::TagServiceUrl, tls.baseUrl().toString());

    // The certificate is its own authority, which the system doesn't know. The handshake fails
    // before a request goes out, so the tag isn't sent.
    EXPECT_TRUE(failureOfPost().contains(QStringLiteral("self-signed"), Qt::CaseInsensitive));
    EXPECT_TRUE(tls.requests().isEmpty());

    // The failure must name both the file and the setting, or the user couldn't tell what to
    // correct.
    SetSetting(state.SettingsList, SettingKeys::CaFile, certs.filePath(QStringLiteral("missing.pem")));
    const QString unusable = failureOfPost();
    EXPECT_TRUE(unusable.contains(QStringLiteral("missing.pem")) && unusable.contains(SettingKeys::CaFile.name()))
        << unusable.toStdString();

    SetSetting(state.SettingsList, SettingKeys::CaFile, certs.filePath(QStringLiteral("cert.pem")));
    box.shown.clear();
    controller.post();
    EXPECT_EQ(box.shown,
              (QList<Shown>{{Box::KindInfo, Box::TitleCompleted, TagPostTexts::saved(TagServiceHost(tls.baseUrl()))}}));
}

TEST(TagPostDefault, TheServiceIsReachedOverHttpsAtTheMakersHostUnlessSet)
{
    // Only the address is examined; nothing is sent.
    const QUrl base(DefaultTagServiceUrl());
    EXPECT_EQ(base.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(TagServiceBaseProblem(base).isEmpty());
}
