// The progress window, on Qt's offscreen platform.
#include "mailaccess/ui/TProgressForm.h"
#include "support/FakePop3Server.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks the progress window first alone, then as the display of a running retrieval. Controls
// looks up the bar, label and button by object name, so the tests read and click the same widgets
// a user sees. The window carries the cancel request as state: a click or hiding sets it, showing
// clears it, and ReceivePOP3Mail, given the form, ends as cancelled once the button is clicked.
struct Controls
{
    explicit Controls(TProgressForm& form)
        : bar(form.findChild<QProgressBar*>(QStringLiteral("pbProgrForm_Progress"))),
          label(form.findChild<QLabel*>(QStringLiteral("lblProgrForm_Progress"))),
          cancel(form.findChild<QPushButton*>(QStringLiteral("btnProgrForm_Cancel")))
    {
    }
    QProgressBar* bar;
    QLabel* label;
    QPushButton* cancel;
};

TEST(TProgressForm, LayoutAndTexts)
{
    TProgressForm form;
    Controls c(form);
    // findChild returns null for a name that does not match, so this must stop the test before the
    // pointers are used.
    ASSERT_TRUE(c.bar && c.label && c.cancel);
    EXPECT_EQ(form.objectName(), QStringLiteral("TProgressForm"));
    EXPECT_EQ(form.size(), QSize(377, 112));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(c.bar->geometry(), QRect(10, 30, 354, 21));
    EXPECT_EQ(c.bar->minimum(), 0);
    EXPECT_EQ(c.bar->maximum(), 100);
    EXPECT_EQ(c.cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(c.cancel->size(), QSize(103, 25));
    EXPECT_NE(form.findChild<QLabel*>(QStringLiteral("lblProgrForm_Caption")), nullptr);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lblProgrForm_Caption"))->text(),
              QStringLiteral("PROCESS IN PROGRESS"));
}

TEST(TProgressForm, BarAndLabelStayWithinZeroToHundred)
{
    TProgressForm form;
    Controls c(form);
    struct Case
    {
        int percent;
        int shown;
    };
    // Out-of-range input is clamped, and the label shows the clamped number too: -7 gives 0 and
    // "0%", 250 gives 100 and "100%".
    for (const Case& k : {Case{-7, 0}, Case{0, 0}, Case{25, 25}, Case{100, 100}, Case{250, 100}}) {
        form.SetProgress(k.percent, QStringLiteral("Mail receiving"), QStringLiteral("MAIL RECEIVING"));
        EXPECT_EQ(c.bar->value(), k.shown);
        EXPECT_EQ(c.label->text(), QStringLiteral("Mail receiving : %1%").arg(k.shown));
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("MAIL RECEIVING"));
}

TEST(TProgressForm, CancelAndHidingRequestStopShowingClears)
{
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    TProgressForm form(&main);
    form.showProgress();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.CancelRequested());
    EXPECT_EQ(form.frameGeometry().center(), main.frameGeometry().center());
    QTest::mouseClick(Controls(form).cancel, Qt::LeftButton);
    EXPECT_TRUE(form.CancelRequested());
    // Showing again drops the request left by the click, so one cancelled run does not cancel the
    // next.
    form.showProgress();
    EXPECT_FALSE(form.CancelRequested());
    form.hideProgress();
    EXPECT_TRUE(form.CancelRequested());
}

// The button works while the retrieval waits for the network: the click lands in message 2.
TEST(TProgressForm, CancelClickStopsARetrievalAfterTheCurrentMessage)
{
    QList<QByteArray> messages;
    for (const char* subject : {"a", "b", "c"})
        messages << QByteArray("Subject: ") + subject + "\r\n\r\nbody\r\n";
    FakePop3Server server(messages);
    const QByteArray second = messages[1] + ".\r\n";
    // The reply stops after "Subject: b", the first 10 bytes of the message, so the retrieval is
    // left waiting inside message 2.
    server.setReply("RETR 2", "+OK\r\n" + second.left(10), FakePop3Server::Stall);
    TProgressForm form;
    server.setOnCommand([&](const QByteArray& line) {
        if (line == "RETR 2")
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(form.isVisible());
                QTest::mouseClick(Controls(form).cancel, Qt::LeftButton);
                // Sending the rest lets message 2 finish after the click, so it counts as received
                // and "c" is not fetched.
                server.resume(second.mid(10));
            });
    });
    TMailUnitList list;
    Pop3Settings settings;
    settings.host = server.host();
    settings.port = server.port();
    settings.login = QStringLiteral("user");
    settings.password = QStringLiteral("pass");
    EXPECT_TRUE(ReceivePOP3Mail(list, settings, &form).cancelled());
    EXPECT_EQ(list.size(), 2);
    EXPECT_FALSE(form.isVisible());
    // QUIT may reach the server after the call has returned, so events are processed until it
    // does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.quitReceived(); }));
}

} // namespace
