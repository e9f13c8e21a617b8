/*
 * Builds the settings controllers and binds the main window's named commands, list clicks, keys
 * and buttons to them. One parts object, a child of the main window, holds the controllers, their
 * list views and the shared dialogs, and the handlers keep references into it. Input from a list
 * or a page button first tests whether commands are held and then goes through the main window's
 * runCommand, while named commands are registered with onCommand. Keys in a list are turned into
 * the same click handler the mouse uses, so a controller learns of a new row in one way only.
 */
#include "shell/ui/SettingsWiring.h"

#include "settings/ContactMessageController.h"
#include "settings/MailSourcesController.h"
#include "settings/SecureListController.h"
#include "settings/TagController.h"
#include "settings/TagNotificationController.h"
#include "settings/TagPostController.h"
#include "settings/ui/MailSourcesList.h"
#include "settings/ui/SecureListWidgets.h"
#include "settings/ui/SettingsDialogWindows.h"
#include "shell/ModeTable.h"
#include "shell/ui/TformMain.h"
#include "widgetkit/ListRows.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

namespace {

// The keys that move the highlight in a list act as a click on the row they reach, so that Edit
// and Delete work on the row on show and never on one clicked before.
class MoveKeysClick : public QObject
{
public:
    // The filter is installed on the view here, and parent owns it. The click handler is the one
    // the mouse signal uses, so it must make its own test for held commands.
    MoveKeysClick(QTreeView* view, std::function<void()> click, QObject* parent)
        : QObject(parent), m_view(view), m_click(std::move(click))
    {
        view->installEventFilter(this);
    }

    // Returning true swallows the key and false lets the view handle it. The click runs only after
    // the current row has changed, because the handler takes no row and has to find the new one in
    // place.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // While m_moving is set, the key is the one sent again from below. It must pass through
        // here untouched, or the filter would call itself without end.
        if (event->type() != QEvent::KeyPress || m_moving)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl, Alt or Meta stay with the view and the shortcuts. Shift is not
        // tested, so Shift+Down is handled like Down.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Enter on a row does what a double click on it does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
            // The row is selected and clicked before the double click is emitted, so that the
            // handler behind the signal works on this row and not on an earlier one.
            highlightCurrent();
            m_click();
            emit m_view->doubleClicked(m_view->currentIndex());
            return true;
        }
        if (!movesCurrentRow(key->key()))
            return false;
        // In a list where nothing is highlighted yet, the first move lands on the first row, not
        // past the current row the view keeps unseen.
        if (!m_view->selectionModel()->hasSelection() && m_view->model()->rowCount() > 0
            && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            // With rows 0 to 4 and nothing selected, Down and Up both land on row 0. Passing the
            // key on could move from a current row 0 to row 1 and skip the first.
            m_view->setCurrentIndex(m_view->model()->index(0, 0));
            highlightCurrent();
            m_click();
            return true;
        }
        // Sending the key directly makes the view move before the next lines read its current row.
        // Returning false instead would let it move only after the click had run. The final true
        // keeps the key from being handled twice.
        m_moving = true; // the view moves its highlight first
        QCoreApplication::sendEvent(m_view, event);
        m_moving = false;
        highlightCurrent();
        m_click();
        return true;
    }

private:
    // A key that stays on the row on show (Home on the first, any key in a list of one) still
    // highlights it, as a click on it would.
    void highlightCurrent()
    {
        // The current index and the selection are separate in Qt: a row can be current without
        // being selected. An already selected row is left alone, so no needless selection change
        // is signalled.
        const QModelIndex current = m_view->currentIndex();
        QItemSelectionModel* selection = m_view->selectionModel();
        if (current.isValid() && !selection->isRowSelected(current.row(), current.parent()))
            selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QTreeView* m_view;
    std::function<void()> m_click;
    bool m_moving = false;
};

// Owns what the wiring makes, for as long as the main window lives.
class SettingsParts : public QObject
{
public:
    // Members are built in the order of their declaration, not of this list. The dialogs come
    // first because the controllers take them, and each list view stands before the controller
    // that uses it. Keep that order when adding a member.
    explicit SettingsParts(TformMain& main)
        : QObject(&main), dialogs(&main, main.dialogs()),
          sourcesList(main.page(Page::MailSources), [&main](int n) { return main.pictures().icon(n); }),
          mailSources(main.state(), main.dialogs(), dialogs, main.mainScreen(), sourcesList,
                      MailAgentLookup::system(main.state())),
          contactMessage(main.state(), main.dialogs(), dialogs, main.mainScreen()),
          tagNotification(main.state(), main.dialogs(), dialogs, main.mainScreen()),
          tag(main.state(), main.dialogs(), dialogs), tagPost(main.state(), main.dialogs(), dialogs, main.mainScreen()),
          secureListView(main.page(Page::SecureList)->findChild<QTreeView*>(QStringLiteral("lvEmail_List"))),
          secureList(main.state(), main.dialogs(), dialogs, main.mainScreen(), secureListView)
    {
        setObjectName(QStringLiteral("settingsParts"));
    }

    SettingsDialogWindows dialogs;
    MailSourcesList sourcesList;
    MailSourcesController mailSources;
    ContactMessageController contactMessage;
    TagNotificationController tagNotification;
    TagController tag;
    TagPostController tagPost;
    TreeSecureList secureListView;
    SecureListController secureList;
};

// Binds the mail sources screen in three groups: named commands, the list's mouse and key input,
// and the page's file and folder buttons. The references kept by the handlers point into parts,
// which outlives this call.
void wireMailSources(TformMain& main, SettingsParts& parts)
{
    MailSourcesController& c = parts.mailSources;
    const QList<QPair<const char*, void (MailSourcesController::*)()>> commands = {
        {"actMain_Mailing", &MailSourcesController::enter},
        {"actMailing_CreateList", &MailSourcesController::createList},
        {"actCheckPOP3List", &MailSourcesController::checkSourceList},
        {"actMailing_Add", &MailSourcesController::add},
        {"actMailing_Edit", &MailSourcesController::edit},
        {"actMailing_Delete", &MailSourcesController::remove},
        {"actMailing_Outgoing", &MailSourcesController::setOutgoing},
        {"actMailing_SaveChecked", &MailSourcesController::saveChecked},
        {"actMailing_Complete", &MailSourcesController::complete},
        {"actMailing_Cancel", &MailSourcesController::cancel},
    };
    // Each handler copies its method pointer, since the table is gone when this function returns.
    for (const auto& [name, method] : commands)
        main.onCommand(QLatin1String(name), [&c, method = method] { (c.*method)(); });

    // A click is a command too; a double click runs Edit, which does nothing while disabled.
    QTreeView* view = parts.sourcesList.view();
    // A click that arrives while commands are held is dropped, not queued. The handler is copied
    // into both the mouse connection and the key filter.
    auto click = [&main, &c] {
        if (!main.commandsHeld())
            main.runCommand([&c] { c.click(); });
    };
    QObject::connect(view, &QTreeView::clicked, &parts, click);
    new MoveKeysClick(view, click, &parts);
    QObject::connect(view, &QTreeView::doubleClicked, &parts,
                     [&main] { main.command(QStringLiteral("actMailing_Edit"))->trigger(); });
    const QList<QPair<QPushButton*, void (MailSourcesController::*)()>> buttons = {
        {parts.sourcesList.chooseCaFileButton(), &MailSourcesController::chooseCaFile},
        {parts.sourcesList.clearCaFileButton(), &MailSourcesController::clearCaFile},
        {parts.sourcesList.chooseMaildirButton(), &MailSourcesController::chooseMaildir},
        {parts.sourcesList.createMaildirButton(), &MailSourcesController::createMaildir},
        {parts.sourcesList.chooseSpoolButton(), &MailSourcesController::chooseMailSpool},
        {parts.sourcesList.chooseSendingButton(), &MailSourcesController::chooseSending},
    };
    // These buttons have no named command of their own, so each makes the same test for held
    // commands as a list click.
    for (const auto& [button, method] : buttons)
        QObject::connect(button, &QPushButton::clicked, &parts, [&main, &c, method = method] {
            if (!main.commandsHeld())
                main.runCommand([&c, method] { (c.*method)(); });
        });
}

} // namespace

// Each call builds a new set of parts and connects the secure list again, so a second call for the
// same window would make one click run twice.
SettingsDialogWindows& wireSettings(TformMain& main)
{
    // There is no matching delete: the constructor makes the main window its parent, and the
    // handlers below may keep the plain pointer for that reason.
    auto* parts = new SettingsParts(main);
    wireMailSources(main, *parts);
    main.onCommand(QStringLiteral("actSetup_Password"), [parts] { parts->tag.changeTag(); });
    main.onCommand(QStringLiteral("actSetup_UpdateWeb"), [parts] { parts->tagPost.post(); });

    TagNotificationController& notification = parts->tagNotification;
    main.onCommand(QStringLiteral("actSetup_Inform"), [&notification] { notification.inform(); });
    ContactMessageController& message = parts->contactMessage;
    // The checked rows are read when the command runs, not at wiring time, so the message gets the
    // ticks as they stand then.
    TreeSecureList& secureRows = parts->secureListView;
    main.onCommand(QStringLiteral("actEmail_SendMessage"),
                   [&message, &secureRows] { message.sendMessage(secureRows.checkedRows()); });

    SecureListController& secure = parts->secureList;
    const std::pair<const char*, void (SecureListController::*)()> secureCommands[] = {
        {"actMain_EmailList", &SecureListController::enter},
        {"actEmail_Back", &SecureListController::back},
        {"actEmail_AddNew", &SecureListController::add},
        {"actEmail_Edit", &SecureListController::edit},
        {"actEmail_Delete", &SecureListController::remove},
        {"actEmail_Save", &SecureListController::saveSelection},
        {"actEmail_SelectAll", &SecureListController::selectAll},
        {"actEmail_UnselectAll", &SecureListController::unselectAll},
    };
    // A new command of this screen needs only a row in the table, as long as its method takes no
    // arguments and returns nothing.
    for (const auto& [action, method] : secureCommands)
        main.onCommand(QLatin1String(action), [&secure, method] { (secure.*method)(); });
    // The list's click and double click are commands too: none runs while one waits.
    QTreeView* view = parts->secureListView.view();
    auto click = [&main, &secure] {
        if (!main.commandsHeld())
            main.runCommand([&secure] { secure.click(); });
    };
    QObject::connect(view, &QTreeView::clicked, parts, click);
    new MoveKeysClick(view, click, parts);
    // This calls the controller directly rather than through the Edit action, hence its own test
    // for held commands.
    QObject::connect(view, &QTreeView::doubleClicked, parts, [&main, &secure] {
        if (!main.commandsHeld())
            main.runCommand([&secure] {
                // Both steps run inside one command, in this order, so that edit works on the row
                // just double-clicked.
                secure.click();
                secure.edit();
            });
    });
    return parts->dialogs;
}
