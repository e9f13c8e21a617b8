#include "shell/ui/SettingsWiring.h"

#include "screens/ScreenModes.h"
#include "settings/ContactMessageController.h"
#include "settings/MailSourcesController.h"
#include "settings/TagController.h"
#include "settings/TagNotificationController.h"
#include "settings/TagPostController.h"
#include "settings/ui/MailSourcesList.h"
#include "settings/ui/SettingsDialogWindows.h"
#include "shell/ui/TformMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QTreeView>

namespace {

// Owns what the wiring makes, for as long as the main window lives.
class SettingsParts : public QObject
{
public:
    explicit SettingsParts(TformMain& main)
        : QObject(&main), dialogs(&main, main.dialogs()),
          sourcesList(main.page(Page::MailSources), [&main](int n) { return main.pictures().icon(n); }),
          mailSources(main.state(), main.dialogs(), dialogs, main.mainScreen(), sourcesList,
                      MailAgentLookup::system(main.state())),
          contactMessage(main.state(), main.dialogs(), dialogs),
          tagNotification(main.state(), main.dialogs(), dialogs),
          tag(main.state(), main.dialogs(), dialogs),
          tagPost(main.state(), main.dialogs(), dialogs, main.mainScreen())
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
};

// The ticked rows of the secure list's view, row n standing for SecureList line n.
QList<int> tickedSecureRows(const TformMain& main)
{
    QList<int> rows;
    const auto* view = main.findChild<QAbstractItemView*>(QStringLiteral("lvEmail_List"));
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            rows.append(row);
    return rows;
}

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
    for (const auto& [name, method] : commands)
        main.onCommand(QLatin1String(name), [&c, method = method] { (c.*method)(); });

    // A click is a command too; a double click runs Edit, which does nothing while disabled.
    QTreeView* view = parts.sourcesList.view();
    QObject::connect(view, &QTreeView::clicked, &parts, [&main, &c] {
        if (!main.commandsHeld())
            main.runCommand([&c] { c.click(); });
    });
    QObject::connect(view, &QTreeView::doubleClicked, &parts,
                     [&main] { main.action(QStringLiteral("actMailing_Edit"))->trigger(); });
}

} // namespace

void wireSettings(TformMain& main)
{
    auto* parts = new SettingsParts(main);
    wireMailSources(main, *parts);
    main.onCommand(QStringLiteral("actSetup_Password"), [parts] { parts->tag.changeTag(); });
    main.onCommand(QStringLiteral("actSetup_UpdateWeb"), [parts] { parts->tagPost.post(); });

    TagNotificationController& notification = parts->tagNotification;
    main.onCommand(QStringLiteral("actSetup_Inform"), [&notification] { notification.inform(); });
    ContactMessageController& message = parts->contactMessage;
    main.onCommand(QStringLiteral("actEmail_SendMessage"),
                   [&main, &message] { message.sendMessage(tickedSecureRows(main)); });

    // The secure list is not built yet: its commands only open and leave its screen.
    Screen& screen = main.mainScreen();
    main.onCommand(QStringLiteral("actMain_EmailList"), [&screen] { screen.enterMode(Mode::EmailList); });
    main.onCommand(QStringLiteral("actEmail_Back"), [&screen] { screen.enterMode(Mode::Main); });
}
