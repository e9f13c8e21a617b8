/*
 * Ties the main window's named commands, list clicks, key presses and message links to the objects
 * that act on incoming mail. wireIncoming makes one IncomingParts under the main window, and the
 * handlers it registers keep references into that object. Four message kinds share one set of
 * handlers, each bound to the viewer of its kind. Mouse and keyboard meet in the same
 * MessageViewer calls, started through runCommand and dropped, not queued, while commands are
 * held. The pages and their list views must exist before the wiring runs, because they are looked
 * up by name.
 */
#include "shell/ui/IncomingWiring.h"

#include "incoming/AgentMailAccess.h"
#include "incoming/IncomingCommands.h"
#include "incoming/MessageLinks.h"
#include "incoming/SenderActions.h"
#include "incoming/ui/MessageBody.h"
#include "incoming/ui/MessageWidgets.h"
#include "incoming/ui/TformCertificate.h"
#include "mailaccess/ui/TProgressForm.h"
#include "screens/Pictures.h"
#include "settings/ui/CheckListModel.h"
#include "settings/ui/EmailDialogs.h"
#include "settings/ui/SettingsDialogWindows.h"
#include "shell/ModeTable.h"
#include "shell/ui/LinkPanel.h"
#include "shell/ui/TformMain.h"
#include "screens/UserDialogs.h"
#include "widgetkit/ListRows.h"

#include <QAction>
#include <QStackedWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeView>
#include <memory>

namespace {

// The message views of the main window's four message screens.
class MainIncomingViews : public IncomingViews
{
public:
    explicit MainIncomingViews(TformMain& main)
    {
        // Fills a slot for each of the four kinds, so the accessors below can dereference without
        // a check. A kind added to ViewKind needs a turn in this loop and room in both arrays.
        for (ViewKind kind : {ViewKind::Clean, ViewKind::Listed, ViewKind::Spam, ViewKind::Hold}) {
            const ViewerValues& v = viewerValues(kind);
            auto* view = main.pageWorkArea()->findChild<QTreeView*>(v.listView);
            m_lists[int(kind)] = std::make_unique<TreeMessageList>(view, main.pictures().icon(Picture::Attachment));
            m_pages[int(kind)] = std::make_unique<WidgetMessagePage>(main.page(*modeScreen(v.itemMode)->page),
                                                                     v.fromBox, v.subjectBox, v.bodyBox, v.checkBox);
        }
    }

    MessageListView& list(ViewKind kind) override { return *m_lists[int(kind)]; }
    MessagePage& page(ViewKind kind) override { return *m_pages[int(kind)]; }
    // Gives the concrete list type, for wiring that needs the QTreeView behind it; list() offers
    // only the interface.
    TreeMessageList& treeList(ViewKind kind) { return *m_lists[int(kind)]; }
    WidgetMessagePage& widgetPage(ViewKind kind) { return *m_pages[int(kind)]; }

private:
    std::unique_ptr<TreeMessageList> m_lists[4];
    std::unique_ptr<WidgetMessagePage> m_pages[4];
};

// The pick list of the sender commands over the secure list's pick-list dialog.
class MainPickList : public PickList
{
public:
    explicit MainPickList(SettingsDialogWindows& dialogs) : m_dialogs(dialogs) {}

    // Fills the dialog anew, runs it modally and reads the ticks back from the same model. No
    // value means the user did not confirm, which differs from a confirmed list with nothing
    // ticked.
    std::optional<QList<bool>> pick(const QString& title, const QStringList& captions,
                                    const QList<PickRow>& rows) override
    {
        TformEmailList& dialog = m_dialogs.emailList();
        dialog.setTitle(title);
        CheckListModel* model = dialog.rows();
        // The old rows go first, so the rows appended below are the only ones and keep the order
        // of the caller's list.
        model->setRows({});
        model->setCaptions(captions);
        for (const PickRow& row : rows)
            model->appendRow(row.caption, row.detail, row.checked);
        if (dialog.run() != Box::AnswerOk)
            return std::nullopt;
        return model->ticks();
    }

private:
    SettingsDialogWindows& m_dialogs;
};

// Owns what the wiring makes, for as long as the main window lives.
class IncomingParts : public QObject
{
public:
    // Members are built in the order they are declared, not the order written here: views, access
    // and certificates must stay declared before commands, and pickList before senders, since the
    // later ones are handed the earlier ones.
    IncomingParts(TformMain& main, SettingsDialogWindows& settingsDialogs)
        : QObject(&main), views(main), access(main.state(), main.progressForm()),
          certificates(new TformCertificate(&main)),
          commands(main.state(), main.dialogs(), access, main.mainScreen(), views, certificates),
          pickList(settingsDialogs), senders(main.state(), main.dialogs(), views, pickList),
          links(main.dialogs(), [&main](const QUrl& url) { return main.openUrl(url); })
    {
        setObjectName(QStringLiteral("incomingParts"));
    }

    MainIncomingViews views;
    AgentMailAccess access;
    TformCertificate* certificates; // owned by the main window, as every window of the run
    IncomingCommands commands;
    MainPickList pickList;
    SenderActions senders;
    LinkOpener links;
};

// The keyboard reaches what a click does in a message list: moving with the arrow keys makes
// the row current as a click does, Enter shows it as a double click does, Space ticks it.
class ListKeys : public QObject
{
public:
    ListKeys(TformMain& main, TreeMessageList& list, MessageViewer& viewer, QObject* parent)
        : QObject(parent), m_main(main), m_list(list), m_viewer(viewer)
    {
        list.view()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The key press sent on below comes through this same filter again; m_moving lets it pass
        // to the view, where otherwise it would be caught and sent again without end.
        if (event->type() != QEvent::KeyPress || m_moving)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not in this mask, so Shift with an arrow key is handled like the arrow key
        // alone.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        QTreeView* view = m_list.view();
        if (movesCurrentRow(key->key())) {
            m_moving = true; // the view moves its current row first
            // sendEvent returns only after the view has handled the key, so the current index read
            // afterwards is already the new one.
            QCoreApplication::sendEvent(view, event);
            m_moving = false;
            runOnCurrentRow([this] { m_viewer.click(); });
            // The view has had this key already; returning false would deliver it a second time
            // and move two rows for one press.
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Both calls run as one command, click first, in the order a mouse double click brings
            // them.
            runOnCurrentRow([this] {
                m_viewer.click();
                m_viewer.doubleClick();
            });
            return true;
        case Qt::Key_Space:
            // Without a current row the index gives -1 and nothing is ticked. The key is consumed
            // either way, so the view does not act on the same Space as well.
            if (const int row = view->currentIndex().row(); row >= 0)
                m_list.setChecked(row, !m_list.isChecked(row));
            return true;
        default:
            return false;
        }
    }

private:
    // The current row becomes the selected one, as under a click; then the command runs.
    void runOnCurrentRow(const std::function<void()>& command)
    {
        // Checked before the selection changes, so a held command leaves the selected row as it
        // was.
        const int row = m_list.view()->currentIndex().row();
        if (row < 0 || m_main.commandsHeld())
            return;
        m_list.selectRow(row);
        m_main.runCommand(command);
    }

    TformMain& m_main;
    TreeMessageList& m_list;
    MessageViewer& m_viewer;
    bool m_moving = false;
};

// "Move to Junk folder" is enabled only while a ticked Likely-spam row comes from an IMAP
// source: looked at again whenever the ticks or rows change, and whenever something else (a
// mode, the end of a hold) enables the command.
void wireMoveToJunk(TformMain& main, IncomingParts& parts)
{
    const QString name = QStringLiteral("actCheckSpam_MoveJunk");
    IncomingCommands& commands = parts.commands;
    main.onCommand(name, [&commands] { commands.moveToJunk(); });
    QAction* action = main.action(name);
    // Does nothing while commands are held; the enabledChanged connection below catches up when
    // the action is enabled again.
    auto update = [&main, &commands, name] {
        if (!main.commandsHeld())
            main.mainScreen().setCommandsEnabled({name}, commands.canMoveToJunk());
    };
    // Only a change to enabled is looked at. If another part enables the action with no fitting
    // row ticked, update disables it, and the resulting enabledChanged(false) is ignored, which
    // ends the chain.
    QObject::connect(action, &QAction::enabledChanged, &parts, [update](bool enabled) {
        if (enabled)
            update();
    });
    // The connections belong to the model the view has now; a model set on the view later would
    // not be followed.
    QAbstractItemModel* model = parts.views.treeList(ViewKind::Spam).view()->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, &parts, update);
    QObject::connect(model, &QAbstractItemModel::modelReset, &parts, update);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &parts, update);
    // Sets the first state, before any signal has come.
    update();
}

} // namespace

IncomingWired wireIncoming(TformMain& main, SettingsDialogWindows& settingsDialogs)
{
    // The main window is the parent and deletes it, so the raw pointer needs no owner here.
    auto* parts = new IncomingParts(main, settingsDialogs);
    IncomingCommands& commands = parts->commands;
    SenderActions& senders = parts->senders;
    main.onCommand(QStringLiteral("actCheckClean_CheckEmail"), [&senders] { senders.unlistedAddresses(); });
    main.onCommand(QStringLiteral("actCheckListed_RemoveEmail"), [&senders] { senders.removeFromSecureList(); });
    main.onCommand(QStringLiteral("actCheckSpam_Email"), [&senders] { senders.addToSecureList(); });

    main.onCommand(QStringLiteral("actMain_Check"), [&commands] { commands.enterIncoming(); });
    main.onCommand(QStringLiteral("actCheck_Receive"), [&commands] { commands.check(); });
    main.onCommand(QStringLiteral("actCheck_Back"), [&commands] { commands.back(); });
    main.onCommand(QStringLiteral("actMain_Database"), [&commands] { commands.hold().enter(); });
    main.onCommand(QStringLiteral("actDB_Back"), [&commands] { commands.back(); });

    wireMoveToJunk(main, *parts);

    for (ViewKind kind : {ViewKind::Clean, ViewKind::Listed, ViewKind::Spam, ViewKind::Hold}) {
        MessageViewer& viewer = commands.viewer(kind);
        const QString prefix = viewer.values().actionPrefix;
        // Registers a command under the kind's prefix plus the ending. It is called only within
        // this turn of the loop, so it may hold prefix by reference; the handlers outlive the
        // turn, which is why they copy kind.
        auto on = [&main, &prefix](const char* ending, std::function<void()> handler) {
            main.onCommand(prefix + QLatin1String(ending), std::move(handler));
        };
        // The Hold screen is entered through actMain_Database above, and its messages are on hold
        // already, so it gets neither an enter command nor Storage.
        if (kind != ViewKind::Hold) {
            main.onCommand(viewer.values().enterAction, [&viewer] { viewer.enter(); });
            on("Storage", [&commands, kind] { commands.holdSelection(kind); });
        }
        on("ShowList", [&viewer] { viewer.showList(); });
        on("Content", [&viewer] { viewer.showContent(); });
        on("NextMessage", [&viewer] { viewer.next(); });
        on("PrevMessage", [&viewer] { viewer.previous(); });
        on("SelectAll", [&viewer] { viewer.selectAll(); });
        on("UnselectAll", [&viewer] { viewer.unselectAll(); });
        on("Delete", [&commands, kind] { commands.deleteSelection(kind); });

        // The list view's click and double click are commands too: none runs while one waits.
        QTreeView* view = parts->views.treeList(kind).view();
        QObject::connect(view, &QTreeView::clicked, parts, [&main, &viewer] {
            if (!main.commandsHeld())
                main.runCommand([&viewer] { viewer.click(); });
        });
        QObject::connect(view, &QTreeView::doubleClicked, parts, [&main, &viewer] {
            if (!main.commandsHeld())
                main.runCommand([&viewer] { viewer.doubleClick(); });
        });
        new ListKeys(main, parts->views.treeList(kind), viewer, parts);

        // A link of a message is a command too: its target is shown before anything opens it.
        if (MessageBody* body = parts->views.widgetPage(kind).body()) {
            // A page may have no message body, and then there are no links to wire.
            LinkOpener& links = parts->links;
            body->onLink([&main, &links](const QUrl& target, const QString& shown) {
                // The target and shown text are copied into the command, so it does not depend on
                // the caller's arguments.
                if (!main.commandsHeld())
                    main.runCommand([&links, target, shown] { links.choose(target, shown); });
            });
        }
    }
    // The references point into parts and stay good as long as the main window keeps it.
    return {parts->views, *parts->certificates};
}
