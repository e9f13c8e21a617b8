#include "shell/ui/SettingsWiring.h"

#include "screens/ScreenModes.h"
#include "settings/MailSourcesController.h"
#include "settings/ui/SettingsDialogWindows.h"
#include "shell/ui/TformMain.h"

namespace {

// Owns what the wiring makes, for as long as the main window lives.
class SettingsParts : public QObject
{
public:
    explicit SettingsParts(TformMain& main)
        : QObject(&main), dialogs(&main, main.dialogs()),
          mailSources(main.state(), main.dialogs(), dialogs, main.mainScreen())
    {
        setObjectName(QStringLiteral("settingsParts"));
    }

    SettingsDialogWindows dialogs;
    MailSourcesController mailSources;
};

} // namespace

void wireSettings(TformMain& main)
{
    auto* parts = new SettingsParts(main);
    MailSourcesController& sources = parts->mailSources;
    main.onCommand(QStringLiteral("actMain_Mailing"), [&sources] { sources.enter(); });
    main.onCommand(QStringLiteral("actMailing_Complete"), [&sources] { sources.complete(); });
    main.onCommand(QStringLiteral("actMailing_Cancel"), [&sources] { sources.cancel(); });

    // The secure list is not built yet: its commands only open and leave its screen.
    Screen& screen = main.mainScreen();
    main.onCommand(QStringLiteral("actMain_EmailList"), [&screen] { screen.enterMode(Mode::EmailList); });
    main.onCommand(QStringLiteral("actEmail_Back"), [&screen] { screen.enterMode(Mode::Main); });
}
