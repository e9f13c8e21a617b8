// Every dialog and small window of the program read as a screen reader reads it and walked with
// the Tab key alone: each control is named, each button has a press action, and Tab reaches
// every control that takes input.
#include "AccessibleTree.h"
#include "incoming/ui/TformCertificate.h"
#include "mailaccess/ui/TProgressForm.h"
#include "settings/TagNotificationController.h"
#include "settings/ui/EmailDialogs.h"
#include "settings/ui/TagDialogs.h"
#include "settings/ui/TformFormIncomSet.h"
#include "settings/ui/TformSendSettings.h"
#include "settings/ui/TformMessageEditor.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/TformNotification.h"
#include "shell/ui/ShellAccessibility.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TfrmMsgBox.h"
#include "support/ScriptedDialogs.h"
#include "widgetkit/ListRows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The widgets the keyboard must reach: shown, enabled, taking focus by Tab.
QList<QWidget*> keyboardControls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == window
            && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            controls.append(w);
    return controls;
}

QString nameOf(QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void expectNamedAndReachable(QWidget* window)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QApplication::setActiveWindow(window);

    QList<QAccessibleInterface*> tree;
    walkAccessibleTree(QAccessible::queryAccessibleInterface(window), tree);
    for (QAccessibleInterface* node : tree) {
        // The hidden label that carries the answer word to the code is not read.
        EXPECT_FALSE(node->object() && node->object()->objectName() == QLatin1String("lblResult"));
        auto* widget = qobject_cast<QWidget*>(node->object());
        if (!widget || !widget->isVisibleTo(window))
            continue;
        SCOPED_TRACE(qPrintable(nameOf(widget)));
        const QAccessible::Role role = node->role();
        const bool control = role == QAccessible::Button || role == QAccessible::PushButton
                             || role == QAccessible::CheckBox || role == QAccessible::EditableText
                             || role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree
                             || role == QAccessible::PageTabList || role == QAccessible::ProgressBar;
        if (!control)
            continue;
        EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << "unnamed control";
        if (role == QAccessible::Button || role == QAccessible::PushButton) {
            ASSERT_NE(node->actionInterface(), nullptr);
            EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
    }

    // What the mouse clicks (a hand over it) a screen reader can press.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->cursor().shape() != Qt::PointingHandCursor)
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << qPrintable(nameOf(w));
        EXPECT_TRUE(node->actionInterface()
                    && node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << qPrintable(nameOf(w)) << " cannot be pressed by assistive tools";
    }

    const QList<QWidget*> controls = keyboardControls(window);
    QSet<QWidget*> reached;
    if (!controls.isEmpty()) {
        controls.first()->setFocus(Qt::OtherFocusReason);
        for (qsizetype i = 0; i <= controls.size() * 2 && QApplication::focusWidget(); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
    for (QWidget* w : controls)
        EXPECT_TRUE(reached.contains(w)) << qPrintable(nameOf(w)) << " is not reached by Tab in "
                                         << qPrintable(window->objectName());
    window->hide();
}

// A notification to Ann and Bob, neither ticked yet.
NotificationDraft twoContactsUnticked()
{
    NotificationDraft draft;
    draft.addresses = {QStringLiteral("ann@example.org"), QStringLiteral("bob@example.org")};
    draft.names = {QStringLiteral("Ann"), QStringLiteral("Bob")};
    draft.ticked = {false, false};
    draft.tag = QStringLiteral("blue heron");
    draft.text = QStringLiteral("My new tag is blue heron.");
    return draft;
}

} // namespace

TEST(DialogAccess, EveryWindowIsNamedAndWalkedByTab)
{
    installShellAccessibility();
    QWidget main;
    main.resize(600, 460);
    main.show();
    EventLog log;
    FakeDialogs dialogs(log);
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"POP3 server", [&] { return new TformFormIncomSet(&main, [](const QString&) {}); }},
        {"secure-list entry", [&] { return new TformEmailEdit(&main, dialogs); }},
        {"pick list", [&] { return new TformEmailList(&main); }},
        {"tag", [&] { return new TformChangePassword(&main); }},
        {"account", [&] { return new TformTagAccount(&main); }},
        {"posting wait", [&] { return new TformTagServiceWait(&main); }},
        {"sending", [&] { return new TformSendSettings(&main, [](const QString&) {}); }},
        {"message editor", [&] { return new TformMessageEditor(&main, dialogs); }},
        {"notification", [&] { return new TformNotification(&main, dialogs); }},
        {"certificate", [&] { return new TformCertificate(&main); }},
        {"progress", [&] { return new TProgressForm(&main); }},
        {"about", [&] { return new TformAbout(&main); }},
        {"message box", [&] { return new TfrmMsgBox(&main); }},
    };
    for (const auto& [what, make] : windows) {
        SCOPED_TRACE(what);
        std::unique_ptr<QWidget> window(make());
        expectNamedAndReachable(window.get());
    }
}

// The notification's tabs and ticks are reached with keys: Ctrl+Tab or the arrows on the tab
// bar turn the page, Space ticks the current address.
TEST(DialogAccess, NotificationPagesAndTicksByKeyboard)
{
    QWidget main;
    EventLog log;
    FakeDialogs dialogs(log);
    TformNotification dialog(&main, dialogs);
    NotificationDraft draft = twoContactsUnticked();
    QTimer::singleShot(0, &dialog, [&] {
        auto* tabs = dialog.findChild<QTabBar*>(QStringLiteral("tabWorkZone"));
        tabs->setFocus();
        QTest::keyClick(tabs, Qt::Key_Right);
        auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("lvNotification"));
        ASSERT_TRUE(list->isVisible());
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Space);
        dialog.findChild<QAbstractButton*>(QStringLiteral("btControl_OK"))->click();
    });
    ASSERT_TRUE(dialog.edit(draft));
    EXPECT_EQ(draft.ticked, (QList<bool>{false, true}));
}

// The notification dialog is made once and shown again for each sending: every showing starts on
// its subject, never on the button that closed it last time, where Enter would send at once.
TEST(DialogAccess, NotificationOpensOnItsSubjectEveryTime)
{
    QWidget main;
    EventLog log;
    FakeDialogs dialogs(log);
    TformNotification dialog(&main, dialogs);
    auto* subject = dialog.findChild<QLineEdit*>(QStringLiteral("txtSubject_Subject"));
    auto* send = dialog.findChild<QAbstractButton*>(QStringLiteral("btControl_OK"));
    auto* cancel = dialog.findChild<QAbstractButton*>(QStringLiteral("btControl_Cancel"));
    NotificationDraft draft;
    draft.addresses = {QStringLiteral("ann@example.org")};
    draft.names = {QStringLiteral("Ann")};
    draft.ticked = {true};
    draft.tag = QStringLiteral("blue heron");
    draft.text = QStringLiteral("My new tag is blue heron.");
    draft.subject = QStringLiteral("My tag");

    // How each showing ends: the button is focused and pressed with Space, as a keyboard user would.
    const std::pair<const char*, QAbstractButton*> closings[] = {{"sent", send}, {"cancelled", cancel}};
    for (const auto& [how, closing] : closings) {
        SCOPED_TRACE(how);
        QWidget* openedOn = nullptr;
        bool stillOpenAfterEnter = false;
        QTimer::singleShot(0, &dialog, [&, closing = closing] {
            openedOn = dialog.focusWidget();
            QTest::keyClick(&dialog, Qt::Key_Return);
            stillOpenAfterEnter = dialog.isVisible();
            if (!stillOpenAfterEnter)
                return;
            closing->setFocus();
            QTest::keyClick(closing, Qt::Key_Space);
        });
        NotificationDraft edited = draft;
        dialog.edit(edited);
        EXPECT_EQ(openedOn, subject) << (openedOn ? qPrintable(openedOn->objectName()) : "no focus");
        EXPECT_TRUE(stillOpenAfterEnter) << "Enter on opening closed the dialog";
    }
    // Shown once more after each way of closing: the last closing button is not where it opens.
    QWidget* openedOn = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        openedOn = dialog.focusWidget();
        cancel->click();
    });
    NotificationDraft edited = draft;
    dialog.edit(edited);
    EXPECT_EQ(openedOn, subject);
}

// The waiting windows read as dialogs with the name of what is waited for, not as fillers.
TEST(DialogAccess, TheWaitingWindowIsADialogNamedByItsWork)
{
    QWidget main;
    main.resize(600, 460);
    main.show();
    TformTagServiceWait wait(&main);
    wait.start(QStringLiteral("Sending messages"), QStringLiteral("Sending 2 messages ..."), [] {});
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(&wait);
    EXPECT_EQ(self->role(), QAccessible::Dialog);
    EXPECT_EQ(self->text(QAccessible::Name), "Sending messages");
    wait.finish();
}

// The certificate window is named by its title, as the other windows are.
TEST(DialogAccess, TheCertificateWindowIsNamed)
{
    installShellAccessibility();
    QWidget main;
    TformCertificate window(&main);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(node->role(), QAccessible::Dialog);
    EXPECT_EQ(node->text(QAccessible::Name), "SERVER CERTIFICATE");
}

// Over the tree alone, a screen reader hears which tab of the notification is selected, turns the
// page, ticks an address through its row's Toggle action and finds the list's pop-up menu.
TEST(DialogAccess, NotificationTabsTicksAndMenuForAScreenReader)
{
    installShellAccessibility();
    QWidget main;
    EventLog log;
    FakeDialogs dialogs(log);
    TformNotification dialog(&main, dialogs);
    NotificationDraft draft = twoContactsUnticked();
    QTimer::singleShot(0, &dialog, [&] {
        auto* tabs = dialog.findChild<QTabBar*>(QStringLiteral("tabWorkZone"));
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(tabs);
        EXPECT_EQ(strip->role(), QAccessible::PageTabList);
        ASSERT_EQ(strip->childCount(), 2);
        const auto selected = [strip] {
            QStringList names;
            for (int i = 0; i < strip->childCount(); ++i) {
                EXPECT_EQ(strip->child(i)->role(), QAccessible::PageTab);
                EXPECT_TRUE(strip->child(i)->state().selectable);
                EXPECT_EQ(strip->indexOfChild(strip->child(i)), i);
                if (strip->child(i)->state().selected)
                    names.append(strip->child(i)->text(QAccessible::Name));
            }
            return names;
        };
        EXPECT_EQ(selected(), QStringList{"Notification text"});
        strip->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(selected(), QStringList{"E-mail list"});

        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("lvNotification"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        expectToggleTicksRow(list);
        QAccessibleInterface* row1 = QAccessible::queryAccessibleInterface(list)->tableInterface()->cellAt(1, 0);
        row1->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());

        auto* popup = dialog.findChild<QMenu*>(QStringLiteral("popSelect"));
        emit list->customContextMenuRequested(QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
        bool found = false;
        for (int i = 0; i < program->childCount(); ++i)
            found = found || program->child(i)->object() == popup;
        EXPECT_TRUE(found) << "the pop-up menu is not in the tree";
        popup->hide();
        dialog.findChild<QAbstractButton*>(QStringLiteral("btControl_OK"))->click();
    });
    ASSERT_TRUE(dialog.edit(draft));
    EXPECT_EQ(draft.ticked, (QList<bool>{false, true}));
}

namespace {

// Runs check on the check list of each dialog that shows one by itself, filled with two rows (the
// notification's list is shown by its edit() and checked apart).
void forEachDialogList(QWidget& main, const std::function<void(QTreeView*)>& check)
{
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"lvEmailList",
         [&] {
             auto* w = new TformEmailList(&main);
             w->rows()->setRows({{"ann@example.org", "Ann"}, {"bob@example.org", "Bob"}});
             return w;
         }},
        {"lvChangePsw_List",
         [&] {
             auto* w = new TformChangePassword(&main);
             auto* list = w->findChild<QTreeView*>(QStringLiteral("lvChangePsw_List"));
             qobject_cast<CheckListModel*>(list->model())->setRows({{"old tag"}, {"older tag"}});
             return w;
         }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> window(make());
        window->show();
        auto* list = window->findChild<QTreeView*>(QLatin1String(name));
        ASSERT_NE(list, nullptr);
        check(list);
    }
}

} // namespace

// The other check lists of the dialogs tick through the tree as the notification's does.
TEST(DialogAccess, DialogListsAreTickedThroughTheirRows)
{
    installShellAccessibility();
    QWidget main;
    forEachDialogList(main, [](QTreeView* list) { expectToggleTicksRow(list); });
}

// Entering a dialog's list keeps a current row Qt does not draw; the first Down must highlight
// the first row, so that Space ticks the row the user sees, not the one after it.
TEST(DialogAccess, DialogListsStartAtTheirFirstRow)
{
    QWidget main;
    EventLog log;
    FakeDialogs dialogs(log);
    const auto firstDownTicksFirstRow = [](QAbstractItemView* list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(highlightedRow(list), 0);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    };
    forEachDialogList(main, firstDownTicksFirstRow);

    SCOPED_TRACE("lvNotification");
    TformNotification dialog(&main, dialogs);
    NotificationDraft draft = twoContactsUnticked();
    QTimer::singleShot(0, &dialog, [&] {
        auto* tabs = dialog.findChild<QTabBar*>(QStringLiteral("tabWorkZone"));
        tabs->setFocus();
        QTest::keyClick(tabs, Qt::Key_Right);
        firstDownTicksFirstRow(dialog.findChild<QAbstractItemView*>(QStringLiteral("lvNotification")));
        dialog.findChild<QAbstractButton*>(QStringLiteral("btControl_OK"))->click();
    });
    ASSERT_TRUE(dialog.edit(draft));
    EXPECT_EQ(draft.ticked, (QList<bool>{true, false}));
}
