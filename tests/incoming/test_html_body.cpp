// A message written in HTML on the content page: shown formatted with nothing fetched and no
// script, what was left out named in one line, links that say where they go, and a switch back
// to the source as it always showed.
#include "incoming/ReadingTexts.h"
#include "incoming/ui/HtmlMessageView.h"
#include "incoming/ui/MessageBody.h"
#include "incoming/ui/MessageWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// A content page as the main window builds it.
struct Page
{
    // The page is looked up by object name, so names and parents have to be set before the view is
    // made.
    Page()
    {
        auto* layout = new QVBoxLayout(&widget);
        from.setObjectName(QStringLiteral("from"));
        subject.setObjectName(QStringLiteral("subject"));
        check.setObjectName(QStringLiteral("check"));
        // The parent owns the body. Its name carries the prefix "rtfMsgTest_" under which named()
        // finds the other parts.
        body = new MessageBody(&widget, QStringLiteral("rtfMsgTest_Text"));
        layout->addWidget(&from);
        layout->addWidget(&subject);
        layout->addWidget(body, 1);
        layout->addWidget(&check);
        // Takes names instead of pointers and gets the same four strings as above; a name changed
        // in one place must be changed in both.
        view = std::make_unique<WidgetMessagePage>(&widget, QStringLiteral("from"), QStringLiteral("subject"),
                                                   QStringLiteral("rtfMsgTest_Text"), QStringLiteral("check"));
        widget.resize(700, 500);
        // Qt reports a child as visible only when its window is shown too, so without this the
        // isVisible() checks would fail.
        widget.show();
    }
    void show(const QString& body) { view->show(QStringLiteral("a@example.org"), QStringLiteral("news"), body); }
    template <typename T>
    T* named(const char* suffix)
    {
        // Gives null when no child of type T has that name, and the tests use the result
        // unchecked, so a renamed part crashes the test.
        return widget.findChild<T*>(QStringLiteral("rtfMsgTest_") + QLatin1String(suffix));
    }
    HtmlMessageView* formatted() { return body->formatted(); }
    QString notice() { return named<QLabel>("Notice")->text(); }

    // Must stay the first member. Members are destroyed in reverse order, so the fields below
    // detach from their parent before it goes; otherwise the parent would delete objects that are
    // not on the heap.
    QWidget widget;
    QLineEdit from{&widget}, subject{&widget};
    QCheckBox check{&widget};
    // Owned by widget, so not deleted here.
    MessageBody* body;
    std::unique_ptr<WidgetMessagePage> view;
};

// A loopback server that counts every connection: the message names it for its pictures, so
// any fetch would reach it.
class Net
{
public:
    // Naming no port lets the system pick a free one. A constructor cannot use ASSERT_TRUE, so the
    // result is kept for the test to check.
    Net() { listening = server.listen(QHostAddress::LocalHost); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    // Whether the first connection the server gets is the one made here now: connections are
    // accepted in order, so an earlier one would have come from the view.
    bool noneBefore()
    {
        QTcpSocket sentinel;
        QSignalSpy arrived(&server, &QTcpServer::newConnection);
        QSignalSpy connected(&sentinel, &QTcpSocket::connected);
        sentinel.connectToHost(QHostAddress::LocalHost, server.serverPort());
        // Each signal may have arrived before its wait starts, and waiting for it then would run
        // into the timeout; hence the check first. A sentinel that cannot get through also gives
        // false, so a broken server is not taken for silence.
        if ((connected.isEmpty() && !connected.wait()) || (!server.hasPendingConnections() && !arrived.wait()))
            return false;
        // The port tells whose connection is first in the queue: it matches the sentinel's own
        // port only if nobody connected earlier.
        return server.nextPendingConnection()->peerPort() == sentinel.localPort();
    }
    bool listening = false;

private:
    QTcpServer server;
};

// One pixel of pure red is enough. Both red.png and red.css use exactly this colour, so either of
// them being read and drawn would show.
bool hasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                return true;
    return false;
}

struct HtmlCase
{
    // Also becomes the test's name, with spaces turned into underscores, so names must differ and
    // otherwise use only letters and digits.
    const char* name;
    const char* html;    // %NET%: the loopback server; %DIR%: a folder holding red.png and red.css
    QStringList shows;   // in the formatted text
    // Checked against the text only; what is drawn is covered by the search for red.
    QStringList hides;   // nowhere in it
    QStringList leftOut; // the addresses listed as left out, in order
    const char* notice;
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const HtmlCase& c, std::ostream* os)
{
    *os << c.name;
}

const QList<HtmlCase>& cases()
{
    // The counts in the notices follow from leftOut. The newsletter has a background, a logo and a
    // one pixel image, which makes 3. A cid: address is counted apart, as a picture of the
    // message. The script case lists nothing, since script addresses are dropped without being
    // reported. In the files case red.css is named by both a link and an @import but listed once,
    // so with the two forms of red.png the count is again 3.
    static const QList<HtmlCase> table = {
        {"newsletter",
         R"x(<!DOCTYPE html><html><head><title>Spring</title>
            <style>h1 { color: #2D69AC; } td { padding: 6px; }</style></head>
            <body background="%NET%/paper.jpg"><table width="600"><tr><td>
            <img src="%NET%/logo.png" width="200" height="50" alt="Tulip shop"></td></tr>
            <tr><td><h1>Spring sale</h1><p>All tulips half price.</p>
            <a href="https://news.example/offer">See the offer</a></td></tr></table>
            <img src="%NET%/open.gif?u=42" width="1" height="1"></body></html>)x",
         {"Spring sale", "All tulips half price.", "See the offer"},
         {"Spring</", "padding"},
         {"%NET%/paper.jpg", "%NET%/logo.png", "%NET%/open.gif?u=42"},
         "3 pictures or styles from the internet were not loaded."},
        {"script",
         R"x(<html><head><script src="%NET%/lib.js"></script></head>
            <body onload="location='%NET%/onload'"><p>Before</p>
            <script>document.write('SCRIPT-RAN'); new Image().src = '%NET%/beacon';</script>
            <p onclick="alert(1)" onmouseover="fetch('%NET%/hover')">After</p></body></html>)x",
         {"Before", "After"},
         {"SCRIPT-RAN", "document.write", "alert"},
         {},
         "Shown formatted; nothing was fetched from the internet."},
        {"form",
         R"x(<form action="%NET%/steal" method="post"><p>Confirm your password:</p>
            <input type="password" name="p" value="SECRET-VALUE"><input type="image" src="%NET%/go.png">
            <button type="submit">Log in</button></form>)x",
         {"Confirm your password:"},
         {"SECRET-VALUE"},
         {},
         "Shown formatted; nothing was fetched from the internet."},
        {"own picture",
         R"x(<p>Our shop</p><img src="cid:logo@shop.example" width="80" height="40" alt="logo">)x",
         {"Our shop"},
         {},
         {"cid:logo@shop.example"},
         "1 picture of the message is not shown."},
        {"link showing another address",
         R"x(<p>Sign in at <a href="https://evil.example/login">https://www.bank.example/login</a> today.</p>
            <p>Help: <a href="https://www.bank.example/help">www.bank.example</a></p>)x",
         {"https://www.bank.example/login [link goes to evil.example] today.", "Help: www.bank.example"},
         {"www.bank.example [link"},
         {},
         "Shown formatted; nothing was fetched from the internet."},
        {"broken document",
         R"x(<html><body><table><tr><td>cell one<td>cell two<p>unclosed <b>bold <i>italic</table></div></span>
            <img src="%NET%/a.png" <a href='%NET%/x)x",
         {"cell one", "cell two", "unclosed bold italic"},
         {},
         {"%NET%/a.png"},
         "1 picture or style from the internet was not loaded."},
        {"files of this computer",
         R"x(<html><head><link rel="stylesheet" href="file://%DIR%/red.css"><style>@import url(file://%DIR%/red.css);</style>
            </head><body><p>Files</p><img src="file://%DIR%/red.png" width="40" height="40">
            <img src="%DIR%/red.png" width="40" height="40"></body></html>)x",
         {"Files"},
         {},
         {"file://%DIR%/red.css", "file://%DIR%/red.png", "%DIR%/red.png"},
         "3 pictures or styles from the internet were not loaded."},
    };
    return table;
}

class HtmlBodies : public ::testing::TestWithParam<HtmlCase>
{
};

TEST_P(HtmlBodies, AreShownWithoutScriptAndWithNothingFetched)
{
    const HtmlCase& c = GetParam();
    Net net;
    ASSERT_TRUE(net.listening);
    QTemporaryDir dir;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("red.png"))));
    QFile css(dir.filePath(QStringLiteral("red.css")));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    // If the style sheet were applied, the page itself would turn red, so hasRed() catches it as
    // well as the picture.
    css.write("body, p { background-color: #ff0000; color: #ff0000; }");
    css.close();
    // The port and the folder are known only now, so the placeholders are filled here, in the
    // expectations as well as in the message. The text is taken by value because replace() changes
    // it in place.
    auto fill = [&](QString text) {
        return text.replace(QStringLiteral("%NET%"), net.base()).replace(QStringLiteral("%DIR%"), dir.path());
    };

    Page page;
    page.show(fill(QString::fromUtf8(c.html)));
    ASSERT_TRUE(page.body->isFormatted());
    const QImage shown = page.formatted()->grab().toImage(); // lays out and draws every picture
    // Lets work that the drawing has queued run before the results are read.
    QApplication::processEvents();

    const QString text = page.formatted()->toPlainText();
    for (const QString& want : c.shows)
        EXPECT_TRUE(text.contains(fill(want))) << want.toStdString() << " in\n" << text.toStdString();
    for (const QString& unwanted : c.hides)
        EXPECT_FALSE(text.contains(fill(unwanted))) << unwanted.toStdString();
    QStringList leftOut;
    for (const QString& address : c.leftOut)
        leftOut << fill(address);
    // Compares order and number too, so an address listed twice fails.
    EXPECT_EQ(page.formatted()->leftOut(), leftOut);
    // The view may ask for fewer addresses than it lists, but for none that it does not list.
    for (const QUrl& asked : page.formatted()->requests())
        EXPECT_TRUE(leftOut.contains(asked.toString())) << asked.toString().toStdString();
    EXPECT_EQ(page.notice(), QString::fromUtf8(c.notice));
    EXPECT_EQ(page.named<QPlainTextEdit>("LeftOutList")->toPlainText(), leftOut.join(u'\n'));
    EXPECT_FALSE(hasRed(shown)) << "a file of this computer was read";
    // Has to come last: whatever the view fetched up to here is then ahead of the sentinel in the
    // server's queue.
    EXPECT_TRUE(net.noneBefore()) << "something was fetched";
}

INSTANTIATE_TEST_SUITE_P(Message, HtmlBodies, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<HtmlCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "own picture" becomes own_picture.
                             QString name = QString::fromUtf8(info.param.name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

TEST(LooksLikeHtml, DocumentsAndFragmentsButNotPlainMail)
{
    // Leading blank lines, a fragment without an html element and a line of text before the
    // document must all still count as HTML.
    for (const char* html : {"<!DOCTYPE html>\r\n<html><body>x</body></html>", "\r\n  <html>\r\n<p>x",
                             "<div dir=\"ltr\">Hello<br></div>", "<p>Hi</p>", "Hi\r\n<html>\r\n<body>x"})
        EXPECT_TRUE(looksLikeHtml(QString::fromUtf8(html))) << html;
    // Angle brackets alone are not enough: a mail address, a quoted reply, a comparison and a
    // bracketed link are ordinary in plain mail.
    for (const char* plain : {"Hello Tina,\r\nsee you.", "Tina <tina@x.org> wrote:\r\n> hi", "a < b and c > d",
                              "<https://shop.example/>", ""})
        EXPECT_FALSE(looksLikeHtml(QString::fromUtf8(plain))) << plain;
}

// Has one picture to leave out and one link, so the button for left out addresses has something to
// show.
const QString Newsletter =
    QStringLiteral("<html><body><h1>Spring sale</h1><img src=\"http://cdn.example/a.png\">"
                   "<p>Go to <a href=\"https://news.example/offer\">See the offer</a> now</p></body></html>");

// As the source box shows the body given whole.
QString asSource(const QString& body)
{
    // The box normalizes line ends, so "\r\n" does not come back as it went in. Sending the
    // expected text through the same kind of widget avoids false differences.
    QPlainTextEdit reference;
    reference.setPlainText(body);
    return reference.toPlainText();
}

TEST(HtmlBody, TheSwitchShowsTheSourceAsItIsAndStaysForTheNextMessages)
{
    Page page;
    page.show(Newsletter);
    auto* source = page.named<QPlainTextEdit>("Text");
    auto* switchButton = page.named<QPushButton>("Switch");
    EXPECT_TRUE(page.body->isFormatted());
    EXPECT_TRUE(page.formatted()->isVisible());
    // The button names what a click will bring, not what is on show, so the formatted view offers
    // the source.
    EXPECT_EQ(switchButton->text(), ReadingTexts::ShowSource);
    EXPECT_EQ(source->toPlainText(), asSource(Newsletter)); // filled all the same

    QTest::mouseClick(switchButton, Qt::LeftButton);
    EXPECT_TRUE(source->isVisible());
    EXPECT_FALSE(page.formatted()->isVisible());
    EXPECT_EQ(switchButton->text(), ReadingTexts::ShowMessage);

    const QString second = QStringLiteral("<p>second</p>");
    // The choice of source belongs to the page and not to one message, so the next HTML message
    // opens as source too.
    page.show(second);
    EXPECT_TRUE(source->isVisible());
    EXPECT_EQ(source->toPlainText(), asSource(second));

    QTest::mouseClick(switchButton, Qt::LeftButton);
    EXPECT_TRUE(page.formatted()->isVisible());
    // The second message was never seen formatted, yet switching back must show it and not the
    // newsletter.
    EXPECT_EQ(page.formatted()->toPlainText(), QStringLiteral("second"));
}

TEST(HtmlBody, APlainBodyHasNoBarAndShowsAsAlways)
{
    Page page;
    // Shows an HTML message first, so the bar and the formatted document have something to clear;
    // a fresh page would pass without doing so.
    page.show(Newsletter);
    const QString plain = QStringLiteral("Hello Tina,\r\n<see> you.");
    page.show(plain);
    EXPECT_FALSE(page.body->isFormatted());
    EXPECT_FALSE(page.named<QLabel>("Notice")->isVisible());
    EXPECT_FALSE(page.named<QPushButton>("Switch")->isVisible());
    EXPECT_EQ(page.named<QPlainTextEdit>("Text")->toPlainText(), asSource(plain));
    EXPECT_TRUE(page.formatted()->toPlainText().isEmpty()); // the last message's document is let go
}

TEST(HtmlBody, TheAddressesLeftOutAreListedOnAsking)
{
    Page page;
    page.show(Newsletter);
    auto* list = page.named<QPlainTextEdit>("LeftOutList");
    auto* button = page.named<QPushButton>("LeftOut");
    EXPECT_FALSE(list->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->toPlainText(), "http://cdn.example/a.png");
    EXPECT_TRUE(list->isReadOnly());
    EXPECT_EQ(button->text(), ReadingTexts::HideLeftOut);
    // The list is still open at this point. A message with nothing left out must close it and hide
    // its button, or the previous message's address would stay in view.
    page.show(QStringLiteral("<p>nothing to load</p>"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(button->isVisible());
}

TEST(HtmlBody, ALargeHtmlBodyIsShownAsItsSourceAPartAtATime)
{
    Page page;
    // The repeated line has 36 characters, so dividing the limit by 30 gives a body about a fifth
    // over it, whatever the limit is.
    const QString large =
        QStringLiteral("<html><body>")
        + QStringLiteral("<p>a line of the large message</p>\r\n").repeated(int(MessageBody::FormatLimit / 30));
    // Guards the test itself: with a shorter line the body could fall below the limit and the
    // checks would concern the wrong case.
    ASSERT_GT(large.size(), MessageBody::FormatLimit);
    page.show(large);
    EXPECT_FALSE(page.body->isFormatted());
    // Right after show() the source is still being filled in, so show() did not put in the whole
    // body at once.
    EXPECT_TRUE(page.view->filling());
    EXPECT_EQ(page.notice(), ReadingTexts::TooLarge);
    // A body this large has no formatted form to switch to, so no button is offered.
    EXPECT_FALSE(page.named<QPushButton>("Switch")->isVisible());
}

// Where a text of the formatted message is drawn, in its viewport.
QPoint pointAt(HtmlMessageView* view, const QString& text)
{
    // Uses the first match, so the text must occur in the message and its first occurrence must be
    // the link meant.
    const QTextCursor found = view->document()->find(text);
    QTextCursor middle(view->document());
    // Aims at the middle, clear of the edges where a point could fall beside the link: a match
    // from 10 to 23 gives position 16.
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    // The rectangle is in viewport coordinates, so the mouse events must be sent to viewport() and
    // not to the view.
    return view->cursorRect(middle).center();
}

TEST(HtmlBody, ALinkShowsItsTargetAndAClickOnlyReportsIt)
{
    Page page;
    page.show(
        QStringLiteral("<p>Sign in at <a href=\"https://evil.example/login\">www.bank.example</a> today "
                       "or <a href=\"https://news.example/offer\" title=\"https://bank.example\">See the offer</a></p>"
                       "<p>Skip to <a href=\"#end\">the end</a>.</p><p><a name=\"end\"></a>End</p>"));
    HtmlMessageView* view = page.formatted();
    QList<QPair<QUrl, QString>> chosen;
    // Records what is reported, in order, so that a missing or an extra report both show.
    page.body->onLink([&chosen](const QUrl& target, const QString& shown) { chosen.append({target, shown}); });

    // Pointing at a link shows its real target in the line over the message, and as its tip,
    // whatever title the message gave it.
    const QPoint offer = pointAt(view, QStringLiteral("See the offer"));
    QTest::mouseMove(view->viewport(), offer);
    QTRY_COMPARE(page.notice(), ReadingTexts::hoveredLink("https://news.example/offer"));
    // The cursor ends behind the match, and charFormat() describes the character before it, which
    // is the last one of the link.
    QTextCursor at = view->document()->find(QStringLiteral("See the offer"));
    EXPECT_EQ(at.charFormat().toolTip(), "https://news.example/offer");
    // The lower left corner is below the text, so the pointer is on no link there.
    QTest::mouseMove(view->viewport(), QPoint(2, view->viewport()->height() - 2));
    QTRY_COMPARE(page.notice(), ReadingTexts::NothingLeftOut);
    // The line is itself again when the pointer never comes back, as under a question.
    QTest::mouseMove(view->viewport(), offer);
    QTRY_COMPARE(page.notice(), ReadingTexts::hoveredLink("https://news.example/offer"));
    // Switching the view must reset the line by itself, as no mouse move comes to do it.
    page.body->showSource(true);
    EXPECT_EQ(page.notice(), ReadingTexts::NothingLeftOut);
    page.body->showSource(false);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, offer);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt(view, QStringLiteral("www.bank.example")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt(view, QStringLiteral("the end")));
    EXPECT_EQ(chosen, (QList<QPair<QUrl, QString>>{{QUrl("https://news.example/offer"), QString()},
                                                   {QUrl("https://evil.example/login"), "www.bank.example"}}));
    EXPECT_TRUE(view->toPlainText().contains("www.bank.example [link goes to evil.example] today"));
    EXPECT_TRUE(view->source().isEmpty()); // nothing was followed
}

} // namespace
