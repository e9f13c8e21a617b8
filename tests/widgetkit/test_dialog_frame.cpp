// The keys of every dialog built on the frame, in a dialog of fields: Enter presses OK from a
// field where the dialog allows it, or the focused button; an Enter still held down from the
// window that opened the dialog repeats into it and answers nothing.
#include "widgetkit/DialogFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class FieldDialog : public DialogFrame
{
public:
    explicit FieldDialog(bool enterPressesOk)
        : DialogFrame(nullptr, QStringLiteral("FieldDialog"), QStringLiteral("A FIELD"), QStringLiteral("OK"))
    {
        addLineField(body(), QStringLiteral("txtName"), QStringLiteral("Name :"));
        setEnterPressesOk(enterPressesOk);
    }
};

} // namespace

TEST(DialogFrame, EnterAnswersOnlyWhenPressedAnew)
{
    const struct
    {
        const char* name;
        bool enterPressesOk;
        const char* focus;
        bool held;
        const char* answer; // empty: the dialog stays open
    } cases[] = {
        {"Enter in a field", true, "txtName", false, "ok"},
        {"held Enter in a field", true, "txtName", true, ""},
        {"Enter in a field of a dialog that must not send by accident", false, "txtName", false, ""},
        {"Enter on Cancel", true, "btControl_Cancel", false, "cancel"},
        {"held Enter on OK", true, "btControl_OK", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldDialog dialog(c.enterPressesOk);
        bool open = false;
        QTimer::singleShot(0, &dialog, [&] {
            QWidget* focus = dialog.findChild<QWidget*>(QLatin1String(c.focus));
            ASSERT_NE(focus, nullptr);
            focus->setFocus();
            ASSERT_EQ(dialog.focusWidget(), focus);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), c.held);
            QApplication::sendEvent(focus, &enter);
            open = dialog.isVisible();
            if (open)
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        const QString answer = dialog.run();
        EXPECT_EQ(open, QLatin1String(c.answer).isEmpty());
        EXPECT_EQ(answer, open ? QStringLiteral("cancel") : QLatin1String(c.answer));
    }
}
