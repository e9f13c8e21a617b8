// The links of a message: which texts show another address than the link leads to, and what
// the user is shown and asked before the desktop gets a link.
#include "incoming/MessageLinks.h"
#include "incoming/ReadingTexts.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

struct ShownCase
{
    const char* text;
    const char* target;
    const char* other; // what otherAddressShown gives; "" for nothing
};

class OtherAddressShown : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(OtherAddressShown, FromTheTextAndTheTarget)
{
    const ShownCase& c = GetParam();
    EXPECT_EQ(otherAddressShown(QString::fromUtf8(c.text), QUrl(QString::fromUtf8(c.target))),
              QString::fromUtf8(c.other));
}

INSTANTIATE_TEST_SUITE_P(
    Links, OtherAddressShown,
    ::testing::Values(
        // Words are no address: the target shows on pointing and in the question, as for every link.
        ShownCase{"Read more", "https://tracker.example/r?id=1", ""},
        ShownCase{"Unsubscribe here.", "https://news.example/u", ""},
        // The text names the target's own site, with or without www., or a site above it.
        ShownCase{"https://www.bank.example/login", "https://www.bank.example/login?x=1", ""},
        ShownCase{"www.bank.example", "https://bank.example/", ""},
        ShownCase{"bank.example/offers", "https://mail.bank.example/offers", ""},
        ShownCase{"<https://shop.example>", "http://SHOP.example/", ""},
        // Another site: the classic fake, a look-alike ending, an address hidden as user info.
        ShownCase{"https://www.bank.example/login", "https://evil.example/login", "https://www.bank.example/login"},
        ShownCase{"www.bank.example", "http://bank.example.evil.example/", "www.bank.example"},
        ShownCase{"bank.example", "http://bank.example@evil.example/", "bank.example"},
        ShownCase{"  www.bank.example.  ", "https://evil.example/", "www.bank.example."},
        // E-mail addresses: the same one, another one, one that opens a web page.
        ShownCase{"help@bank.example", "mailto:Help@Bank.example?subject=Hi", ""},
        ShownCase{"help@bank.example", "mailto:thief@evil.example", "help@bank.example"},
        ShownCase{"help@bank.example", "https://bank.example/help", "help@bank.example"},
        // An address that leads nowhere a browser goes.
        ShownCase{"https://bank.example", "javascript:steal()", "https://bank.example"}));

TEST(OpensOnDesktop, OnlyWebPagesAndMailAddresses)
{
    for (const char* yes : {"http://a.example/", "https://a.example/x?y#z", "mailto:a@b.example"})
        EXPECT_TRUE(opensOnDesktop(QUrl(QLatin1String(yes)))) << yes;
    for (const char* no : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "cid:part1",
                           "relative/page.html", "https:///nohost", "mailto:", "ftp://a.example/f", "smb://host/share"})
        EXPECT_FALSE(opensOnDesktop(QUrl(QLatin1String(no)))) << no;
}

class LinkOpenerTest : public ::testing::Test
{
protected:
    ScriptedDialogs dialogs;
    QList<QUrl> opened;
    bool desktopOpens = true;
    LinkOpener opener{dialogs, [this](const QUrl& url) {
                          opened.append(url);
                          return desktopOpens;
                      }};
};

TEST_F(LinkOpenerTest, TheTargetIsShownAndOpenedOnlyWhenConfirmed)
{
    const QUrl target(QStringLiteral("https://tracker.example/r?id=1"));
    dialogs.answers = {Box::AnswerCancel, Box::AnswerOk};
    opener.choose(target, {});
    EXPECT_TRUE(opened.isEmpty());
    opener.choose(target, {});
    EXPECT_EQ(opened, QList<QUrl>{target});
    const Shown question{Box::KindQuestion, Box::TitleConfirm,
                         "Open this link in your web browser?\n\nhttps://tracker.example/r?id=1\n\n"
                         "It leads to tracker.example."};
    EXPECT_EQ(dialogs.shown, (QList<Shown>{question, question}));
}

TEST_F(LinkOpenerTest, ALinkShowingAnotherAddressSaysSoBeforeTheQuestion)
{
    dialogs.answers = {Box::AnswerCancel};
    opener.choose(QUrl(QStringLiteral("https://evil.example/login")), QStringLiteral("www.bank.example"));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Open this link in your web browser?\n\nhttps://evil.example/login\n\n"
                                     "It leads to evil.example, although its text shows www.bank.example.");
}

TEST_F(LinkOpenerTest, AMailLinkAsksForTheMailProgram)
{
    opener.choose(QUrl(QStringLiteral("mailto:news@shop.example")), {});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Write to this address with your mail program?\n\nmailto:news@shop.example");
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(LinkOpenerTest, AScriptOrFileLinkIsRefusedWithoutAQuestion)
{
    opener.choose(QUrl(QStringLiteral("javascript:steal()")), {});
    opener.choose(QUrl(QStringLiteral("file:///etc/passwd")), {});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.shown,
              (QList<Shown>{{Box::KindMistake, Box::TitleRestricted, ReadingTexts::notOpened("javascript:steal()")},
                            {Box::KindMistake, Box::TitleRestricted, ReadingTexts::notOpened("file:///etc/passwd")}}));
}

TEST_F(LinkOpenerTest, ADesktopWithoutABrowserIsReported)
{
    desktopOpens = false;
    opener.choose(QUrl(QStringLiteral("https://a.example/")), {});
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1], (Shown{Box::KindMistake, Box::TitleError,
                                       "The desktop has no program that opens this link:\n\nhttps://a.example/"}));
}

} // namespace
