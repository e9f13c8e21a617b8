#pragma once
#include "screens/UserDialogs.h"
#include "settings/SettingsDialogs.h"

class QWidget;
class TformMessageEditor;
class TformNotification;

// SettingsDialogs over the real dialogs. Every dialog exists once for the run, made here with
// the main window as parent, and is placed by placeDialog before each showing.
class SettingsDialogWindows : public SettingsDialogs
{
public:
    SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs);

    bool editMessage(MessageDraft& draft) override;
    bool editNotification(NotificationDraft& draft) override;

private:
    QWidget* m_main;
    UserDialogs& m_dialogs;
    TformMessageEditor* m_messageEditor;
    TformNotification* m_notification;
};
