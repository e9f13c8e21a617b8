// The main window read through Qt's accessibility interfaces, as a screen reader reads it, and
// driven with the keyboard alone.
#include "AccessibleTree.h"
#include "ShellFixture.h"

#include "incoming/ui/MessageListModel.h"
#include "records/TMailUnit.h"
#include "settings/ui/CheckListModel.h"
#include "shell/MenuTables.h"
#include "shell/ModeTable.h"
#include "shell/ui/LinkPanel.h"
#include "shell/ui/TfrmMsgBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

namespace {

bool runsSomething(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::PushButton || role == QAccessible::MenuItem
           || role == QAccessible::CheckBox || role == QAccessible::Link;
}

QString describe(QAccessibleInterface* node)
{
    return QStringLiteral("%1 %2").arg(node->object() ? node->object()->objectName() : QString()).arg(node->role());
}

// Every command bound to a link, a picture, a menu item or a pop-up item.
QSet<QString> mouseReachableCommands()
{
    QSet<QString> commands;
    for (const MenuSpec& menu : menuTable())
        for (const MenuRow& row : menu.rows)
            if (!row.command.isEmpty())
                commands.insert(row.command);
    for (const PopupSpec& popup : popupTable())
        for (const MenuRow& row : popup.rows)
            if (!row.command.isEmpty())
                commands.insert(row.command);
    for (const PanelSpec& panel : panelTable()) {
        if (panel.look == PanelLook::Counters)
            continue;
        // A panel without a header never shows its first command.
        const qsizetype first = panel.look == PanelLook::Headerless ? 1 : 0;
        commands += QSet<QString>(panel.commands.cbegin() + first, panel.commands.cend());
    }
    return commands;
}

// Three messages of Likely spam, from Ann, Bob and Cy.
MessageRecordList threeSpamMessages()
{
    MessageRecordList messages;
    for (const char* name : {"Ann", "Bob", "Cy"}) {
        TMailUnit unit;
        unit.Source = QStringLiteral("msexpress");
        unit.MessageId = QLatin1String(name);
        unit.FromName = QLatin1String(name);
        unit.Subject = QStringLiteral("About ") + QLatin1String(name);
        unit.Date = QDateTime(QDate(2026, 3, 4), QTime(15, 16, 17));
        unit.Category = QStringLiteral("spam");
        messages.append(RecordOf(unit));
    }
    return messages;
}

} // namespace

// Walks the whole tree of the main window (every screen's panels, the menus and their items):
// whatever can be clicked has a name and an action, and running that action runs the command
// of every link, picture and menu item the mouse can reach.
TEST(Accessibility, EveryCommandReachableByMouseHasANameAndAnAction)
{
    ShellFixture f;
    f.writeFile(QStringLiteral("usermanual.htm"), "<html></html>"); // the manual opens without a box
    TformMain& main = f.start();
    for (const ModeScreen& row : modeTable()) // every panel is laid out once shown
        main.setMode(row.mode);
    main.setMode(Mode::Main);
    // Only the binding is seen: each command's own handling is replaced by nothing.
    QString fired;
    for (QAction* command : main.commands()) {
        QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
        QObject::connect(command, &QAction::triggered, [&fired, command] { fired = command->objectName(); });
    }

    QList<QAccessibleInterface*> tree;
    walkAccessibleTree(QAccessible::queryAccessibleInterface(&main), tree);
    // The pop-up menus are read as they open.
    for (QMenu* popup : main.findChildren<QMenu*>())
        if (popup->objectName().startsWith(QLatin1String("pop")))
            walkAccessibleTree(QAccessible::queryAccessibleInterface(popup), tree);
    QSet<QString> run;
    for (QAccessibleInterface* node : tree) {
        if (!runsSomething(node->role()))
            continue;
        SCOPED_TRACE(qPrintable(describe(node)));
        EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty());
        QAccessibleActionInterface* actions = node->actionInterface();
        ASSERT_NE(actions, nullptr);
        // A disabled button offers no action until it is enabled.
        EXPECT_TRUE(node->state().disabled || !actions->actionNames().isEmpty());
        // Run what a screen reader's "press" runs, except what opens a modal window.
        const auto* item = qobject_cast<QAction*>(node->object());
        const bool opensWindow = item && (item->objectName() == QLatin1String("menuHelp_About") || item->menu());
        if (opensWindow || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            continue;
        fired.clear();
        actions->doAction(QAccessibleActionInterface::pressAction());
        if (!fired.isEmpty()) {
            run.insert(fired);
            if (auto* link = qobject_cast<TLink*>(node->object())) {
                EXPECT_EQ(node->text(QAccessible::Name), link->command()->text());
            }
        }
    }
    for (const QString& command : mouseReachableCommands()) {
        if (main.action(command)->isEnabled()) {
            EXPECT_TRUE(run.contains(command)) << qPrintable(command) << " cannot be run through the tree";
        }
    }

    // The lists, pictures and panels are named too.
    for (QWidget* widget : main.findChildren<QWidget*>()) {
        const bool named = (qobject_cast<QAbstractItemView*>(widget) && !qobject_cast<QHeaderView*>(widget))
                           || qobject_cast<TLinkPanel*>(widget)
                           || (qobject_cast<QLabel*>(widget) && !static_cast<QLabel*>(widget)->pixmap().isNull());
        // A combo box's drop-down list is read through its combo box.
        if (!named || widget->inherits("QComboBoxListView"))
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty())
            << qPrintable(widget->objectName()) << " " << widget->metaObject()->className() << " in "
            << qPrintable(widget->parentWidget() ? widget->parentWidget()->objectName() : QString());
    }
}

// Each command of the side bar is one object in the tree (its link; the picture beside it is
// drawing), and the headings of the home page are links that run the command of their name.
TEST(Accessibility, EachLinkIsOneObjectAndTheHomeHeadingsAreLinks)
{
    ShellFixture f;
    TformMain& main = f.start();
    for (const ModeScreen& row : modeTable())
        main.setMode(row.mode);
    main.setMode(Mode::Main);
    for (TLinkPanel* panel : main.sideBar()->findChildren<TLinkPanel*>()) {
        SCOPED_TRACE(qPrintable(panel->objectName()));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(panel);
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            EXPECT_EQ(qobject_cast<TLinkImage*>(child->object()), nullptr) << "a picture read beside its link";
            EXPECT_EQ(node->indexOfChild(child), i);
            names.append(child->text(QAccessible::Name));
        }
        EXPECT_EQ(names.size(), QSet<QString>(names.cbegin(), names.cend()).size()) << qPrintable(names.join(", "));
    }

    QString fired;
    for (QAction* command : main.commands()) {
        QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
        QObject::connect(command, &QAction::triggered, [&fired, command] { fired = command->objectName(); });
    }
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const struct
    {
        const char* command;
        const char* caption;
    } headings[] = {
        {"actMain_Mailing", "Mailing agents"},  {"actMain_EmailList", "Secure list"},
        {"actSetup_Password", "Anti-spam tag"}, {"actMain_Check", "Incoming mail"},
        {"actMain_Database", "Mail on hold"},
    };
    for (const auto& h : headings) {
        SCOPED_TRACE(h.command);
        auto* heading =
            main.pageWorkArea()->widget(Page::Home)->findChild<TLink*>(QStringLiteral("lbHome_") + h.command);
        ASSERT_NE(heading, nullptr);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(heading);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_EQ(node->text(QAccessible::Name), h.caption);
        EXPECT_EQ(heading->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(heading->focusPolicy() & Qt::TabFocus);
        fired.clear();
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(fired, h.command);
        fired.clear();
        heading->setFocus();
        QTest::keyClick(heading, Qt::Key_Return);
        EXPECT_EQ(fired, h.command);
        fired.clear();
        QTest::mouseClick(heading, Qt::LeftButton);
        EXPECT_EQ(fired, h.command);
    }
}

// A screen reader ticks a row of every list of the main window through the row's Toggle action.
TEST(Accessibility, ScreenReaderTicksTheRowsOfEveryList)
{
    ShellFixture f;
    TformMain& main = f.start();
    const MessageRecordList messages = threeSpamMessages();
    const std::pair<const char*, std::function<void(QTreeView*)>> lists[] = {
        {"lvMsgSpam_List", [&](QTreeView* v) { qobject_cast<MessageListModel*>(v->model())->fill(messages); }},
        {"lvMsgArc_List", [&](QTreeView* v) { qobject_cast<MessageListModel*>(v->model())->fill(messages); }},
        {"lvEmail_List",
         [](QTreeView* v) {
             qobject_cast<CheckListModel*>(v->model())
                 ->setRows({{"ann@example.org", "Ann"}, {"bob@example.org", "Bob"}});
         }},
        {"lvPOP3_List",
         [](QTreeView* v) {
             qobject_cast<CheckListModel*>(v->model())
                 ->setRows({{"pop.example.org", "a server"}, {"imap.example.org", "a server"}});
         }},
    };
    for (const auto& [name, fill] : lists) {
        SCOPED_TRACE(name);
        auto* view = f.find<QTreeView>(QLatin1String(name));
        ASSERT_NE(view, nullptr);
        fill(view);
        expectToggleTicksRow(view);
    }
    EXPECT_EQ(main.state().SelectedIndex, -1) << "ticking chose a message";
}

// A list's pop-up menu is in the tree while it is shown, with its items, and gone after.
TEST(Accessibility, PopupMenusAreInTheTreeWhileShown)
{
    ShellFixture f;
    TformMain& main = f.start();
    QMenu* popup = main.popup(QStringLiteral("popMenuEmails"));
    ASSERT_NE(popup, nullptr);
    QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
    const auto popupsInTree = [program] {
        QList<QAccessibleInterface*> found;
        for (int i = 0; i < program->childCount(); ++i)
            if (program->child(i) && program->child(i)->role() == QAccessible::PopupMenu)
                found.append(program->child(i));
        return found;
    };
    EXPECT_TRUE(popupsInTree().isEmpty());
    popup->popup(main.mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QList<QAccessibleInterface*> shown = popupsInTree();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->object(), popup);
    EXPECT_EQ(program->indexOfChild(shown[0]), program->childCount() - 1);
    EXPECT_EQ(shown[0]->parent(), program);
    QStringList items;
    for (int i = 0; i < shown[0]->childCount(); ++i)
        items.append(shown[0]->child(i)->text(QAccessible::Name));
    EXPECT_TRUE(items.contains(QStringLiteral("Select all"))) << qPrintable(items.join(", "));
    EXPECT_TRUE(items.contains(QStringLiteral("Unselect all")));
    popup->hide();
    EXPECT_TRUE(popupsInTree().isEmpty());
}

TEST(Accessibility, MessageBoxAndItsKindPictureAreNamed)
{
    QWidget parent;
    TfrmMsgBox box(&parent);
    for (const char* kind : {"question", "info", "mistake"}) {
        box.prepare(QLatin1String(kind), QStringLiteral("CONFIRMATION REQUIRED"), QStringLiteral("Go on?"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&box);
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("CONFIRMATION REQUIRED"));
        EXPECT_EQ(node->text(QAccessible::Description), QStringLiteral("Go on?"));
        int shown = 0;
        for (QLabel* picture : box.findChildren<QLabel*>()) {
            if (!picture->objectName().startsWith(QLatin1String("imgMsg")) || picture->isHidden())
                continue;
            ++shown;
            QAccessibleInterface* p = QAccessible::queryAccessibleInterface(picture);
            EXPECT_EQ(p->text(QAccessible::Name), QLatin1String(kind));
            EXPECT_FALSE(p->text(QAccessible::Description).isEmpty());
        }
        EXPECT_EQ(shown, 1) << kind;
        // The right button reads as the caption it shows for the kind ("Yes" or "OK").
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("btControl_OK"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(ok)->text(QAccessible::Name), ok->text());
    }
}

// The usual keys run the command of the screen on show, and the menus name them.
TEST(Keyboard, KeysRunTheCommandOfTheScreenOnShow)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QString fired;
    for (QAction* command : main.commands()) {
        QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
        QObject::connect(command, &QAction::triggered, [&fired, command] { fired = command->objectName(); });
    }
    const struct
    {
        int page;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
    } cases[] = {
        {Page::SpamList, Qt::Key_Delete, Qt::NoModifier, "actCheckSpam_Delete"},
        {Page::TaggedMessage, Qt::Key_Delete, Qt::NoModifier, "actCheckClean_Delete"},
        {Page::HoldList, Qt::Key_A, Qt::ControlModifier, "actDB_SelectAll"},
        {Page::PermittedList, Qt::Key_F5, Qt::NoModifier, "actCheck_Receive"},
        {Page::Home, Qt::Key_F1, Qt::NoModifier, "actMain_Tips"},
        {Page::SecureList, Qt::Key_F1, Qt::NoModifier, "actEmail_Help"},
        {Page::SpamMessage, Qt::Key_Escape, Qt::NoModifier, "actCheckSpam_ShowList"},
        {Page::TaggedList, Qt::Key_Escape, Qt::NoModifier, "actCheck_Back"},
        {Page::Home, Qt::Key_F5, Qt::NoModifier, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        main.pageWorkArea()->setCurrentIndex(c.page);
        fired.clear();
        QTest::keyClick(&main, c.key, c.modifiers);
        EXPECT_EQ(fired, QLatin1String(c.command));
    }
    auto shortcutOf = [&main](const char* menu, const char* item) {
        return main.menu(QLatin1String(menu))->findChild<QAction*>(QLatin1String(item))->shortcut();
    };
    EXPECT_EQ(shortcutOf("menuMsgSpam", "menuMsgSpam_Delete"), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(shortcutOf("menuNewIn", "menuNewIn_Receive"), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(shortcutOf("menuStore", "menuStore_SelectAll"), QKeySequence(QStringLiteral("Ctrl+A")));
}

TEST(Keyboard, MenusHaveMnemonicsThatKeepTheirCaptions)
{
    ShellFixture f;
    TformMain& main = f.start();
    QSet<QChar> bar;
    for (QAction* menu : main.menuBar()->actions()) {
        const QString text = menu->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << qPrintable(text);
        EXPECT_FALSE(bar.contains(text[amp + 1].toLower())) << qPrintable(text);
        bar.insert(text[amp + 1].toLower());
        QSet<QChar> items;
        for (QAction* item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const qsizetype at = item->text().indexOf(QLatin1Char('&'));
            ASSERT_GE(at, 0) << qPrintable(item->text());
            EXPECT_FALSE(items.contains(item->text()[at + 1].toLower())) << qPrintable(item->text());
            items.insert(item->text()[at + 1].toLower());
        }
    }
    EXPECT_EQ(main.menu("menuMsgClean")->menuAction()->text().remove(QLatin1Char('&')), "Tagged mail");
}

// In a message list the arrow keys make the row current as a click does, Enter shows it and
// Space ticks it; the rules for the current row stay those of the click.
TEST(Keyboard, ListKeysChooseShowAndTickMessages)
{
    ShellFixture f;
    TformMain& main = f.start();
    const MessageRecordList messages = threeSpamMessages();
    main.state().SpamList = messages;
    auto* view = f.find<QTreeView>("lvMsgSpam_List");
    qobject_cast<MessageListModel*>(view->model())->fill(messages);
    f.act("actCheck_Spam")->trigger();
    EXPECT_EQ(main.state().SelectedIndex, -1);

    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(main.state().SelectedIndex, view->currentIndex().row());
    const int chosen = main.state().SelectedIndex;
    ASSERT_GE(chosen, 0);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(view->model()->index(chosen, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(main.state().CurrentMode, Mode::SpamItem);
    EXPECT_EQ(main.pageWorkArea()->currentIndex(), Page::SpamMessage);
    EXPECT_EQ(f.find<QLineEdit>("txtMsgSpam_Subject")->text(), view->model()->index(chosen, 1).data().toString());

    // While mail work waits, the keys choose and open nothing.
    f.act("actCheckSpam_ShowList")->trigger();
    main.setCommandsHeld(true);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(main.state().SelectedIndex, chosen);
    main.setCommandsHeld(false);
}

// Back on the main screen from another one, the focus is where it was when the program started
// (the first link), not on the page that was left or on nothing a screen reader can tell.
TEST(Keyboard, BackOnTheMainScreenTheFocusIsOnItsFirstLink)
{
    ShellFixture f;
    TformMain& main = f.start();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget* first = main.focusWidget();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->isVisible() && (first->focusPolicy() & Qt::TabFocus)) << qPrintable(first->objectName());
    EXPECT_NE(qobject_cast<TLinkPanel*>(first->parentWidget()), nullptr)
        << "not a link of the side bar: " << qPrintable(first->objectName());
    const struct
    {
        const char* enter;
        Qt::Key key; // leaves with this key, or with the command below when none
        const char* leave;
    } cases[] = {
        {"actMain_EmailList", Qt::Key_Escape, ""},
        {"actMain_Mailing", Qt::Key_unknown, "actMailing_Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enter);
        f.act(c.enter)->trigger();
        ASSERT_NE(main.pageWorkArea()->currentIndex(), Page::Home);
        if (c.key != Qt::Key_unknown)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, c.key);
        else
            f.act(c.leave)->trigger();
        ASSERT_EQ(main.pageWorkArea()->currentIndex(), Page::Home);
        QWidget* now = main.focusWidget();
        EXPECT_EQ(now, first) << (now ? qPrintable(now->objectName() + QLatin1Char(' ')
                                                   + now->metaObject()->className())
                                      : "no focus");
    }
}

// The highlighted row of the mail agents list stays readable: its caption stands out from the
// highlight, whether a click or the keys put it there.
TEST(Keyboard, TheHighlightedMailAgentIsReadable)
{
    ShellFixture f;
    TformMain& main = f.start();
    f.act("actMain_Mailing")->trigger();
    auto* view = f.find<QTreeView>("lvPOP3_List");
    auto* model = qobject_cast<CheckListModel*>(view->model());
    ASSERT_NE(model, nullptr);
    model->setRows({{QStringLiteral("WWWWWWWWWWWW mail server"), QString()}});
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    view->setFocus();
    view->selectionModel()->setCurrentIndex(model->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage shot = view->viewport()->grab().toImage();
    const QRect row = view->visualRect(model->index(0, 0));
    const QRect caption(row.left() + 60, row.top() + 2, 120, row.height() - 4); // past the tick and picture
    const int background = qGray(shot.pixel(row.right() - 4, row.center().y()));
    int contrast = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            contrast = std::max(contrast, std::abs(qGray(shot.pixel(x, y)) - background));
    EXPECT_GE(contrast, 100) << "the caption does not stand out from its highlight";
}
