// The content page shows a body of many megabytes a part at a time, so that the window keeps
// answering, and ends up with the whole body.
#include "incoming/ui/MessageWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Page
{
    Page()
    {
        from.setObjectName(QStringLiteral("from"));
        subject.setObjectName(QStringLiteral("subject"));
        body.setObjectName(QStringLiteral("body"));
        check.setObjectName(QStringLiteral("check"));
        view = std::make_unique<WidgetMessagePage>(&widget, QStringLiteral("from"), QStringLiteral("subject"),
                                                   QStringLiteral("body"), QStringLiteral("check"));
    }
    QWidget widget;
    QLineEdit from{&widget}, subject{&widget};
    QPlainTextEdit body{&widget};
    QCheckBox check{&widget};
    std::unique_ptr<WidgetMessagePage> view;
};

// Lets the event loop turn until the body holds want, or five seconds have passed.
bool turnsUntilShown(const QPlainTextEdit& body, const QString& want)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QApplication::processEvents();
        if (body.document()->characterCount() - 1 == want.size() && body.toPlainText() == want)
            return true;
    }
    return false;
}

// As the text widget shows the body given whole: line ends as paragraphs.
QString shownWhole(const QString& body)
{
    QPlainTextEdit reference;
    reference.setPlainText(body);
    return reference.toPlainText();
}

TEST(MessagePage, ALargeBodyIsShownWholeAPartAtATime)
{
    Page p;
    const qsizetype part = WidgetMessagePage::BodyPart;
    // A CR LF where the first part ends, then lines with characters outside the basic plane.
    const QString body = QString(part - 1, u'a') + QStringLiteral("\r\n")
                         + QString::fromUtf8("line \xf0\x9f\x98\x80 with an emoji\r\n").repeated(int(part / 5))
                         + QStringLiteral("the end");
    p.view->show(QStringLiteral("a@example.org"), QStringLiteral("large"), body);
    EXPECT_LT(p.body.document()->characterCount(), body.size() / 4); // the first part only, at once
    EXPECT_TRUE(turnsUntilShown(p.body, shownWhole(body)));
    EXPECT_EQ(p.body.verticalScrollBar()->value(), 0); // the reader stays at the top
}

TEST(MessagePage, AnotherMessageShownMeanwhileEndsTheParts)
{
    Page p;
    p.view->show(QStringLiteral("a@example.org"), QStringLiteral("large"),
                 QStringLiteral("a line of the large message\r\n").repeated(int(WidgetMessagePage::BodyPart)));
    QApplication::processEvents();
    p.view->show(QStringLiteral("b@example.org"), QStringLiteral("short"), QStringLiteral("short\r\nbody"));
    EXPECT_FALSE(p.view->filling());
    QApplication::processEvents();
    EXPECT_EQ(p.body.toPlainText(), QStringLiteral("short\nbody"));
}

} // namespace
