#include "shell/ui/SettingsWiring.h"

#include "screens/ScreenModes.h"
#include "settings/ContactMessageController.h"
#include "settings/MailSourcesController.h"
#include "settings/TagController.h"
#include "settings/TagNotificationController.h"
#include "settings/TagPostController.h"
#include "settings/ui/SettingsDialogWindows.h"
#include "shell/ui/TformMain.h"

#include <QAbstractItemView>

namespace {

// Owns what the wiring makes, for as long as the main window lives.
class SettingsParts : public QObject
{
public:
    explicit SettingsParts(TformMain& main)
        : QObject(&main), dialogs(&main, main.dialogs()),
          mailSources(main.state(), main.dialogs(), dialogs, main.mainScreen()),
          contactMessage(main.state(), main.dialogs(), dialogs),
          tagNotification(main.state(), main.dialogs(), dialogs),
          tag(main.state(), main.dialogs(), dialogs),
          tagPost(main.state(), main.dialogs(), dialogs, main.mainScreen())
    {
        setObjectName(QStringLiteral("settingsParts"));
    }

    SettingsDialogWindows dialogs;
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

} // namespace

void wireSettings(TformMain& main)
{
    auto* parts = new SettingsParts(main);
    MailSourcesController& sources = parts->mailSources;
    main.onCommand(QStringLiteral("actMain_Mailing"), [&sources] { sources.enter(); });
    main.onCommand(QStringLiteral("actMailing_Complete"), [&sources] { sources.complete(); });
    main.onCommand(QStringLiteral("actMailing_Cancel"), [&sources] { sources.cancel(); });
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
