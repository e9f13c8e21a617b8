#include "settings/ui/SettingsDialogWindows.h"

#include "screens/ui/DialogPlacement.h"
#include "settings/ui/TformMessageEditor.h"
#include "settings/ui/TformNotification.h"

#include <QWidget>

SettingsDialogWindows::SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs)
    : m_main(mainWindow), m_dialogs(dialogs),
      m_messageEditor(new TformMessageEditor(mainWindow, dialogs)),
      m_notification(new TformNotification(mainWindow, dialogs))
{
}

bool SettingsDialogWindows::editMessage(MessageDraft& draft)
{
    placeDialog(m_messageEditor, m_main);
    return m_messageEditor->edit(draft);
}

bool SettingsDialogWindows::editNotification(NotificationDraft& draft)
{
    placeDialog(m_notification, m_main);
    return m_notification->edit(draft);
}
