// A newsletter in the real main window: read from the Maildir, shown formatted with its
// pictures left out, a link opened only after its target was shown and confirmed, and the
// source a click away.
#include "support/AgentStores.h"
#include "support/MainWindowTest.h"

#include "incoming/ReadingTexts.h"
#include "incoming/ui/HtmlMessageView.h"
#include "records/RecordLine.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The two alternatives carry different links, shop.example/offer in the plain part and
// track.shop.example/c?u=42 in the HTML part, so a test can tell which part was shown. Both
// pictures have remote addresses, and the tests expect both to be left out whatever their size.
const QByteArray Newsletter = "From: Tulip Shop <news@shop.example>\r\n"
                              "To: alice@example.org\r\n"
                              "Subject: Spring sale\r\n"
                              "Message-ID: <spring@shop.example>\r\n"
                              "Date: Mon, 14 Dec 2026 09:12:44 +0000\r\n"
                              "MIME-Version: 1.0\r\n"
                              "Content-Type: multipart/alternative; boundary=\"b1\"\r\n"
                              "\r\n"
                              "--b1\r\n"
                              "Content-Type: text/plain; charset=utf-8\r\n"
                              "\r\n"
                              "Spring sale: all tulips half price. https://shop.example/offer\r\n"
                              "--b1\r\n"
                              "Content-Type: text/html; charset=utf-8\r\n"
                              "\r\n"
                              "<html><head><style>h1 { color: #2D69AC; }</style></head><body>\r\n"
                              "<img src=\"http://cdn.shop.example/logo.png\" width=\"200\" height=\"50\">\r\n"
                              "<h1>Spring sale</h1><p>All tulips half price.</p>\r\n"
                              "<p><a href=\"https://track.shop.example/c?u=42\">See the offer</a></p>\r\n"
                              "<img src=\"http://track.shop.example/open.gif?u=42\" width=\"1\" height=\"1\">\r\n"
                              "</body></html>\r\n"
                              "--b1--\r\n";

// Both tests begin with the newsletter already opened from its list, so they can ask for the view,
// the notice and the switch at once.
class HtmlWindowTest : public MainWindowTest
{
protected:
    // The Maildir and the stores must be in place before startWindow, and the check must have run
    // before there is a row to click. A fatal assertion here keeps the test body from running, so
    // the tests can rely on the message being open.
    void SetUp() override
    {
        ASSERT_TRUE(makeMaildir(maildir()));
        deliverToMaildir(maildir(), Newsletter, 1765700000, 1);
        writeStores(userSettings("violet heron"));
        SaveStore(folder.filePath("dbemail.vdb"), {MakeSecureLine("news@shop.example", "Tulip Shop")});
        startWindow([this](MainOptions& options) {
            // Notes the address and reports success instead of opening a browser, which lets a
            // test see exactly what would have been opened.
            options.openUrl = [this](const QUrl& url) {
                opened.append(url);
                return true;
            };
        });
        trigger("actMain_Check");
        trigger("actCheck_Receive");
        ASSERT_EQ(rows("lvMsgListed_List"), 1);
        trigger("actCheck_Listed");
        auto* list = control<QTreeView>("lvMsgListed_List");
        // Column 1 is used because column 0 carries the tick box.
        const QRect row = list->visualRect(list->model()->index(0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(main->state().CurrentMode, "msg_listed-item");
    }
    // Turns a piece of text into a mouse position: the first match is selected, the cursor is set
    // to its middle and cursorRect gives that place in viewport coordinates. "See the offer" has
    // 13 characters, so a match at position s is clicked at s + 6, inside "the". The text must
    // exist and be in sight, since nothing here scrolls to it.
    void clickOn(HtmlMessageView* view, const QString& text)
    {
        QTextCursor at = view->document()->find(text);
        at.setPosition((at.selectionStart() + at.selectionEnd()) / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(at).center());
    }

    QList<QUrl> opened;
};

TEST_F(HtmlWindowTest, ANewsletterReadsAsAMessageAndItsLinkOpensOnlyWhenConfirmed)
{
    auto* view = control<HtmlMessageView>("rtfMsgList_Html");
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(view->toPlainText().contains("Spring sale\nAll tulips half price."));
    // The word occurs in the message only inside the style element, so finding it would mean that
    // the stylesheet was shown as text.
    EXPECT_FALSE(view->toPlainText().contains("color"));
    EXPECT_EQ(view->leftOut(),
              (QStringList{"http://cdn.shop.example/logo.png", "http://track.shop.example/open.gif?u=42"}));
    // The 2 matches the two addresses listed above.
    EXPECT_EQ(control<QLabel>("rtfMsgList_Notice")->text(), ReadingTexts::leftOut(2, 0));

    const QString question =
        ReadingTexts::confirmOpen("track.shop.example", "https://track.shop.example/c?u=42", false);
    // The answer is queued first because the click raises the question and has it answered before
    // mouseClick returns.
    main->shellDialogs().queueAnswers({"cancel"});
    clickOn(view, "See the offer");
    ASSERT_FALSE(main->shellDialogs().shown().isEmpty());
    EXPECT_EQ(main->shellDialogs().shown().last().text, question);
    EXPECT_TRUE(opened.isEmpty());

    main->shellDialogs().queueAnswers({"ok"});
    clickOn(view, "See the offer");
    // Comparing the whole list also proves that the cancelled click added nothing and the
    // confirmed one opened the link once.
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://track.shop.example/c?u=42")});
    EXPECT_EQ(main->state().CurrentMode, "msg_listed-item"); // the page stays
}

TEST_F(HtmlWindowTest, TheSwitchShowsTheSourceTheBodyIsAndBack)
{
    auto* source = control<QPlainTextEdit>("rtfMsgList_Text");
    auto* view = control<HtmlMessageView>("rtfMsgList_Html");
    auto* switchButton = control<QPushButton>("rtfMsgList_Switch");
    EXPECT_FALSE(source->isVisible());
    QTest::mouseClick(switchButton, Qt::LeftButton);
    ASSERT_TRUE(source->isVisible());
    EXPECT_FALSE(view->isVisible());
    // The source starts at the HTML part's body, without mail headers, and its CRLF line ends read
    // as single newlines.
    EXPECT_TRUE(source->toPlainText().startsWith("<html><head><style>h1 { color: #2D69AC; }</style></head><body>\n"));
    EXPECT_TRUE(source->toPlainText().contains("<a href=\"https://track.shop.example/c?u=42\">See the offer</a>"));
    QTest::mouseClick(switchButton, Qt::LeftButton);
    EXPECT_TRUE(view->isVisible());
}

} // namespace
