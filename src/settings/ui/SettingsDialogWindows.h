/*
 * Declares the one object through which settings code reaches its dialogs, plus accessors for
 * callers that need a dialog itself. The edit calls take their data by reference and return true
 * when the user confirmed it; the show and close calls come in pairs around work that goes on
 * meanwhile.
 */
#pragma once
#include "screens/UserDialogs.h"
#include "settings/SettingsDialogs.h"

// Forward declarations are enough for the pointers and references below and keep the dialog
// headers out of the files that include this one.
class QFileDialog;
class QWidget;
class TformMessageEditor;
class TformNotification;
class TformChangePassword;
class TformTagAccount;
class TformTagServiceWait;
class TformFormIncomSet;
class TformSendSettings;
class TformEmailEdit;
class TformEmailList;

// SettingsDialogs over the real dialogs. Every dialog exists once for the run, made here with
// the main window as parent, and is placed by placeDialog before each showing.
class SettingsDialogWindows : public SettingsDialogs
{
public:
    SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs);

    bool editMessage(MessageDraft& draft) override;
    bool editNotification(NotificationDraft& draft) override;
    QString changeTag(TagDialogSession& session) override;
    QString enterAccountId(TagAccountSession& session) override;
    // Does not block. The action may run more than once, as the window stays up after Cancel until
    // the close call.
    void showTagServiceWait(const QString& host, const std::function<void()>& cancel) override;
    void closeTagServiceWait() override;
    void showSendWait(const QString& text, const std::function<void()>& cancel) override;
    void closeSendWait() override;

    bool editPop3Server(const QString& title, Pop3ServerFields& fields,
                        const std::function<FieldRefusal(const Pop3ServerFields&)>& check) override;
    // The same instance that editPop3Server() fills and runs, not a copy.
    TformFormIncomSet* pop3Dialog() const { return m_pop3; }
    QString chooseCaFile(const QString& current) override;
    QString chooseLocalPath(const QString& title, const QString& current, bool folder) override;
    bool editSending(SendingFields& fields, const std::function<QString(const SendingFields&)>& check) override;
    TformSendSettings* sendingDialog() const { return m_sending; }

    bool editEmail(const QString& title, EmailEntry& entry) override;
    QString chooseSaveFile(const QString& folder, const QString& fileName, const QString& filter) override;

    TformEmailEdit& emailEdit() const { return *m_emailEdit; }
    // The pick list, for the sender commands of the category views (through the shell).
    TformEmailList& emailList() const { return *m_emailList; }
    QWidget* mainWindow() const { return m_main; }

private:
    QWidget* m_main;
    // Held by reference and used by the refusal lambdas, so it must outlive this object.
    UserDialogs& m_dialogs;
    // The dialogs belong to the main window through Qt's parent link and are not deleted here; the
    // pointers must not be used once that window is gone.
    TformMessageEditor* m_messageEditor;
    TformNotification* m_notification;
    TformChangePassword* m_tag;
    TformTagAccount* m_account;
    // Shared by the tag wait and the send wait, so only one of them can be up at a time.
    TformTagServiceWait* m_wait;
    TformFormIncomSet* m_pop3;
    TformEmailEdit* m_emailEdit;
    TformEmailList* m_emailList;
    QFileDialog* m_saveDialog;
    TformSendSettings* m_sending;
};
