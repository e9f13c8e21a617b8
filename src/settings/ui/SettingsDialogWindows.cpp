#include "settings/ui/SettingsDialogWindows.h"

#include "screens/ui/DialogPlacement.h"
#include "settings/ui/TagDialogs.h"
#include "settings/ui/TformFormIncomSet.h"
#include "settings/ui/TformMessageEditor.h"
#include "settings/ui/TformNotification.h"

#include <QWidget>

SettingsDialogWindows::SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs)
    : m_main(mainWindow), m_dialogs(dialogs),
      m_messageEditor(new TformMessageEditor(mainWindow, dialogs)),
      m_notification(new TformNotification(mainWindow, dialogs)), m_tag(new TformChangePassword(mainWindow)),
      m_account(new TformTagAccount(mainWindow)), m_wait(new TformTagServiceWait(mainWindow)),
      m_pop3(new TformFormIncomSet(mainWindow, [this](const QString& text) { m_dialogs.refuse(text); }))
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

QString SettingsDialogWindows::changeTag(TagDialogSession& session) { return m_tag->run(session); }

QString SettingsDialogWindows::enterAccountId(TagAccountSession& session) { return m_account->run(session); }

void SettingsDialogWindows::showTagServiceWait(const QString& host, const std::function<void()>& cancel)
{
    m_wait->start(host, cancel);
}

void SettingsDialogWindows::closeTagServiceWait() { m_wait->finish(); }

bool SettingsDialogWindows::editPop3Server(const QString& title, Pop3ServerFields& fields,
                                           const std::function<FieldRefusal(const Pop3ServerFields&)>& check)
{
    m_pop3->setTitle(title);
    m_pop3->setFields(fields);
    m_pop3->setCheck(check);
    placeDialog(m_pop3, m_main);
    if (!m_pop3->runModal())
        return false;
    fields = m_pop3->fields();
    return true;
}
