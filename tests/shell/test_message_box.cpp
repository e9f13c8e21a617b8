// The message box, shown modally for real and answered by clicking its buttons.
#include "shell/ui/TfrmMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Shows a real message box over a 600 x 460 parent window, drives it from inside its own modal
// loop and compares answers, layout and contents. ask() queues a callback and then waits in
// GetAnswer, so checks and clicks run while the box is up, and the answer comes back once the
// callback has closed it. Inner widgets are looked up by object name, so renaming one in the box
// breaks these lookups. A fixture keeps one box for its whole test, which shows what one call
// leaves behind for the next.
struct BoxFixture
{
    QWidget main;
    TfrmMsgBox* box;
    BoxFixture()
    {
        main.setGeometry(100, 100, 600, 460);
        main.show();
        box = new TfrmMsgBox(&main);
    }
    QPushButton* ok() const { return box->findChild<QPushButton*>("btControl_OK"); }
    QPushButton* no() const { return box->findChild<QPushButton*>("btControl_Cancel"); }
    QString visiblePicture() const
    {
        // Walks through all four pictures instead of stopping at the first, so that a second one
        // left showing fails the test. The result stays empty when none is shown.
        QString shown;
        for (const char* name : {"imgMsgQuestion", "imgMsgWarning", "imgMsgInfo", "imgMsgMistake"}) {
            auto* l = box->findChild<QLabel*>(name);
            if (!l->isHidden()) {
                EXPECT_TRUE(shown.isEmpty()) << "two pictures shown";
                EXPECT_EQ(l->geometry(), QRect(10, 50, 36, 36));
                shown = QLatin1String(name);
            }
        }
        return shown;
    }
    // Runs GetAnswer; while the box is up, `act` runs (after the checks in `look`).
    QString ask(const QString& kind, const QString& text, const std::function<void()>& act,
                const std::function<void()>& look = {})
    {
        // Must be queued before GetAnswer, which does not return while the box is open: the zero
        // timer fires once the modal loop runs. `act` has to end the box, or ask() never comes
        // back.
        QTimer::singleShot(0, box, [this, act, look] {
            EXPECT_TRUE(box->isVisible());
            if (look)
                look();
            act();
        });
        return box->GetAnswer(kind, QStringLiteral("A TITLE"), text);
    }
};

} // namespace

TEST(MessageBox, KindsPicturesButtonsAndAnswers)
{
    // `left` tells whether the Cancel button shows, `right` is the caption of the OK button. The
    // kind is matched without regard to case, and an empty or unknown kind falls back to the info
    // picture with a single button.
    const struct
    {
        const char* kind;
        const char* picture;
        bool left;
        const char* right;
    } cases[] = {
        {"question", "imgMsgQuestion", true, "Yes"}, {"QUESTION", "imgMsgQuestion", true, "Yes"},
        {"warning", "imgMsgWarning", false, "OK"},   {"Mistake", "imgMsgMistake", false, "OK"},
        {"info", "imgMsgInfo", false, "OK"},         {"", "imgMsgInfo", false, "OK"},
        {"whatever", "imgMsgInfo", false, "OK"},
    };
    // One box serves all rows, so the change from "QUESTION" to "warning" also proves that the
    // left button is hidden again.
    BoxFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString answer = f.ask(
            c.kind, "Some text", [&] { QTest::mouseClick(f.ok(), Qt::LeftButton); },
            [&] {
                EXPECT_EQ(f.visiblePicture(), c.picture);
                EXPECT_EQ(!f.no()->isHidden(), c.left);
                EXPECT_EQ(f.ok()->text(), c.right);
                if (c.left) {
                    EXPECT_EQ(f.no()->text(), "No");
                }
                EXPECT_EQ(f.box->findChild<QLabel*>("panTopTitle")->text(), "A TITLE");
                EXPECT_EQ(f.box->findChild<QPlainTextEdit*>("txtMessageBox")->toPlainText(), "Some text");
                // The result reads "cancel" while the box is open, even after the row before was
                // answered "ok": each call starts from cancel, and only a confirmation changes it.
                EXPECT_EQ(f.box->findChild<QLabel*>("lblResult")->text(), "cancel");
            });
        // The answer does not follow the caption: a button reading "Yes" still gives "ok".
        EXPECT_EQ(answer, "ok");
        EXPECT_FALSE(f.box->isVisible());
    }
}

TEST(MessageBox, QuestionAfterInfoShowsBothButtonsAgain)
{
    BoxFixture f;
    // This info call hides the left button, so the question after it has to bring back both the
    // button and the captions.
    f.ask("info", "done", [&] { f.ok()->click(); });
    const QString answer = f.ask(
        "question", "sure?", [&] { QTest::mouseClick(f.no(), Qt::LeftButton); },
        [&] {
            EXPECT_FALSE(f.no()->isHidden());
            EXPECT_EQ(f.no()->text(), "No");
            EXPECT_EQ(f.ok()->text(), "Yes");
        });
    EXPECT_EQ(answer, "cancel");
    f.ask(
        "info", "done", [&] { f.ok()->click(); }, [&] { EXPECT_TRUE(f.no()->isHidden()); });
}

TEST(MessageBox, ClosingOtherwiseAnswersCancelAndKeysMayBeUsed)
{
    BoxFixture f;
    EXPECT_EQ(f.ask("question", "x", [&] { f.box->close(); }), "cancel");
    EXPECT_EQ(f.ask("question", "x", [&] { QTest::keyClick(f.box, Qt::Key_Escape); }), "cancel");
    EXPECT_EQ(f.ask("question", "x", [&] { QTest::keyClick(f.box, Qt::Key_Return); }), "ok");
    // Key_Enter is the keypad key, which Qt reports apart from Key_Return, so both need a check.
    EXPECT_EQ(f.ask("info", "x", [&] { QTest::keyClick(f.box, Qt::Key_Enter); }), "ok");
    // Enter held down on the link that asked repeats into the box: only a new press answers.
    EXPECT_EQ(f.ask("question", "delete?",
                    [&] {
                        // The last argument marks the press as an auto-repeat. keyClick sends a
                        // fresh press, so the event is built by hand.
                        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
                        QApplication::sendEvent(f.box, &held);
                        EXPECT_TRUE(f.box->isVisible());
                        // Ends the box after the repeat was ignored. Had the repeat counted, the
                        // answer would be "ok" instead of "cancel".
                        QTest::keyClick(f.box, Qt::Key_Escape);
                    }),
              "cancel");
}

TEST(MessageBox, FirstShownCentredThenWhereItWasLeft)
{
    BoxFixture f;
    QPoint first;
    f.ask("info", "x", [&] {
        // Taken before the move, so it holds the place the box chose for itself.
        first = f.box->pos();
        f.box->move(first + QPoint(40, 30)); // the user drags it
        f.ok()->click();
    });
    // QRect::center() rounds to whole pixels (a 320 wide box at x = 0 has its centre at 159),
    // hence the tolerance of 2 over both axes together.
    EXPECT_LE((QRect(first, f.box->size()).center() - f.main.frameGeometry().center()).manhattanLength(), 2);
    QPoint second;
    f.ask("info", "x", [&] {
        second = f.box->pos();
        f.ok()->click();
    });
    EXPECT_EQ(second, first + QPoint(40, 30));
}

TEST(MessageBox, LayoutAsDesigned)
{
    BoxFixture f;
    // prepare() fills the box without waiting for an answer, so the checks can stand directly in
    // the test body.
    f.box->prepare("question", "T", "x");
    // Its own title bar, without text or buttons, over a client area of 320 x 156.
    EXPECT_TRUE(f.box->windowFlags() & Qt::FramelessWindowHint);
    auto* caption = f.box->findChild<QWidget*>("panCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->geometry(), QRect(0, 0, 320, 18));
    // findChildren searches all levels, so the title label panTopTitle has to live outside this
    // bar.
    EXPECT_TRUE(caption->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(f.box->findChild<QWidget*>("panClient")->geometry(), QRect(0, 18, 320, 156));
    EXPECT_TRUE(f.box->windowTitle().trimmed().isEmpty());
    EXPECT_EQ(f.ok()->size(), QSize(96, 25));
    EXPECT_EQ(f.no()->size(), QSize(96, 25));
    // Neither the buttons nor the text take the focus, so key presses go to the box itself, where
    // Return and Escape are answered.
    EXPECT_EQ(f.ok()->focusPolicy(), Qt::NoFocus);
    EXPECT_LT(f.no()->x(), f.ok()->x());
    auto* text = f.box->findChild<QPlainTextEdit*>("txtMessageBox");
    EXPECT_EQ(text->geometry(), QRect(60, 35, 251, 81));
    EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
}

// The box grows with its text up to a part of the screen, so that a usual message is read
// whole without scrolling. Past that only the detail scrolls: the question at its end and the
// buttons stay in sight.
TEST(MessageBox, GrowsWithItsTextAndKeepsTheQuestionInSight)
{
    BoxFixture f;
    auto* text = f.box->findChild<QPlainTextEdit*>("txtMessageBox");
    auto* questionLabel = f.box->findChild<QLabel*>("lblQuestion");
    ASSERT_NE(questionLabel, nullptr);
    QStringList sources, details;
    for (int i = 1; i <= 10; ++i)
        sources.append(QStringLiteral("source %1: connection refused").arg(i));
    for (int i = 1; i <= 200; ++i)
        details.append(QStringLiteral("line %1 of a long report").arg(i));
    const QString ask = QStringLiteral("Do you want to proceed anyway?");
    // `question` is filled only where the text is too long to show whole. "tag missing" also ends
    // in a question, but it fits, so its question stays in the text and the label stays hidden.
    const struct
    {
        const char* name;
        const char* kind;
        QString text;
        bool grows;
        bool scrolls;
        QString question; // kept in sight under the text; empty: none
    } cases[] = {
        {"short", "question", QStringLiteral("Done?"), false, false, {}},
        {"tag missing",
         "question",
         QStringLiteral("The anti-spam tag is missing in your notification text. If you send the notification text "
                        "as it is, your receivers will not be informed about the change of your tag. ")
             + ask,
         true,
         false,
         {}},
        {"ten failed sources", "mistake", sources.join(u'\n'), true, false, {}},
        {"long detail, then a question", "question", details.join(u'\n') + u'\n' + ask, true, true, ask},
        {"long detail", "mistake", details.join(u'\n'), true, true, {}},
    };
    const QRect screenArea = f.main.screen()->availableGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.ask(c.kind, c.text, [&] {
            // 320 x 174 is the designed size, caption included; exceeding it in either direction
            // counts as growing.
            EXPECT_EQ(f.box->width() > 320 || f.box->height() > 18 + 156, c.grows);
            EXPECT_TRUE(screenArea.contains(f.box->frameGeometry()));
            // Polls while events are processed, since the scroll bar may appear only after the
            // layout has settled.
            EXPECT_TRUE(QTest::qWaitFor([&] { return text->verticalScrollBar()->isVisible() == c.scrolls; }));
            const QWidget* band = f.box->findChild<QWidget*>("panButtons");
            // The button band and the buttons are nested in other widgets, so their places are
            // mapped to the box before they are compared.
            const QRect bandRect(band->mapTo(f.box, QPoint(0, 0)), band->size());
            EXPECT_TRUE(f.box->rect().contains(bandRect));
            EXPECT_TRUE(bandRect.contains(QRect(f.ok()->mapTo(f.box, QPoint(0, 0)), f.ok()->size())));
            EXPECT_EQ(questionLabel->isVisible(), !c.question.isEmpty());
            if (!c.question.isEmpty()) {
                EXPECT_EQ(questionLabel->text(), c.question);
                // The question is moved to the label, not copied: it must be gone from the
                // scrolling text.
                EXPECT_FALSE(text->toPlainText().contains(c.question)) << "only the detail scrolls";
                const QRect shown(questionLabel->mapTo(f.box, QPoint(0, 0)), questionLabel->size());
                EXPECT_TRUE(f.box->rect().contains(shown));
                // bottom() is the last row inside the rectangle, so the label may at most share
                // one pixel row with the band.
                EXPECT_LE(shown.bottom(), bandRect.top());
                EXPECT_GE(shown.height(), questionLabel->fontMetrics().height());
                // On the picture of the box, the question's place holds its dark letters.
                const QImage grab = f.box->grab().toImage();
                // Counts dark pixels inside the label's place. Geometry alone would not show a
                // label that is covered or painted without its text.
                int dark = 0;
                for (int y = shown.top(); y <= shown.bottom(); ++y)
                    for (int x = shown.left(); x <= shown.right(); ++x)
                        dark += QColor(grab.pixel(x, y)).lightness() < 100;
                EXPECT_GT(dark, 50);
            } else {
                EXPECT_EQ(text->toPlainText(), c.text);
            }
            // Saves a picture of each case for viewing by eye, only when the variable names a
            // directory.
            if (QString dir = qEnvironmentVariable("QUILLET_GRAB_DIR"); !dir.isEmpty())
                f.box->grab().save(dir + QStringLiteral("/msgbox-") + QLatin1String(c.name) + QStringLiteral(".png"));
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
            const QString last = c.scrolls ? QStringLiteral("line 200 of a long report") : c.text.section(u'\n', -1);
            EXPECT_TRUE(
                text->cursorForPosition(QPoint(4, text->viewport()->height() - 4)).block().text().endsWith(last));
            // Comes last, since the checks above need the box open.
            f.ok()->click();
        });
    }
}
