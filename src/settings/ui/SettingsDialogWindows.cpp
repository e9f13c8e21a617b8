/*
 * Opens the settings dialogs for callers that know only the SettingsDialogs interface. The editing
 * calls follow one path: load the caller's values into a dialog that is kept and reused, run it
 * modally, and copy the values back only after OK, so a cancelled edit leaves the caller's data as
 * it was. File choosers return a path, or an empty string on cancel. The two waits differ: they
 * return at once and share one window, which stays up until the matching close call.
 */
#include "settings/ui/SettingsDialogWindows.h"

#include "settings/ui/EmailDialogs.h"
#include "settings/ui/TagDialogs.h"
#include "settings/ui/TformFormIncomSet.h"
#include "settings/ui/TformMessageEditor.h"
#include "settings/ui/TformNotification.h"
#include "settings/ui/TformSendSettings.h"
#include "widgetkit/DialogPlacement.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QWidget>

// The two refusal lambdas capture this and reach m_dialogs through it when called, so this object
// must stay alive and at the same address for as long as those dialogs can be used.
SettingsDialogWindows::SettingsDialogWindows(QWidget* mainWindow, UserDialogs& dialogs)
    : m_main(mainWindow), m_dialogs(dialogs), m_messageEditor(new TformMessageEditor(mainWindow, dialogs)),
      m_notification(new TformNotification(mainWindow, dialogs)), m_tag(new TformChangePassword(mainWindow)),
      m_account(new TformTagAccount(mainWindow)), m_wait(new TformTagServiceWait(mainWindow)),
      m_pop3(new TformFormIncomSet(mainWindow, [this](const QString& text) { m_dialogs.refuse(text); })),
      m_emailEdit(new TformEmailEdit(mainWindow, dialogs)), m_emailList(new TformEmailList(mainWindow)),
      m_saveDialog(new QFileDialog(mainWindow)),
      m_sending(new TformSendSettings(mainWindow, [this](const QString& text) { m_dialogs.refuse(text); }))
{
    m_saveDialog->setObjectName(QStringLiteral("contrSave"));
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    // The widget dialog looks and behaves the same on every desktop, and tests can drive it.
    m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    // No question is asked about an existing file, so the path returned by chooseSaveFile() may
    // name one.
    m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
}

bool SettingsDialogWindows::editEmail(const QString& title, EmailEntry& entry)
{
    TformEmailEdit& dialog = *m_emailEdit;
    dialog.setTitle(title);
    dialog.emailField()->setText(entry.email);
    dialog.nameField()->setText(entry.name);
    if (dialog.run() != Box::AnswerOk)
        return false;
    // The braces fill EmailEntry by position, address before name; a change in its member order
    // must be followed here.
    entry = {dialog.emailField()->text(), dialog.nameField()->text()};
    return true;
}

QString SettingsDialogWindows::chooseSaveFile(const QString& folder, const QString& fileName, const QString& filter)
{
    QFileDialog& dialog = *m_saveDialog;
    // The dialog is reused, so folder, filter and name are all set again. The folder comes first
    // because a bare file name is looked up in the dialog's current folder.
    dialog.setDirectory(folder);
    dialog.setNameFilter(filter);
    dialog.selectFile(fileName);
    placeDialog(&dialog, m_main);
    // The empty test guards first() below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool SettingsDialogWindows::editMessage(MessageDraft& draft)
{
    return m_messageEditor->edit(draft);
}

bool SettingsDialogWindows::editNotification(NotificationDraft& draft)
{
    return m_notification->edit(draft);
}

QString SettingsDialogWindows::changeTag(TagDialogSession& session)
{
    return m_tag->run(session);
}

QString SettingsDialogWindows::enterAccountId(TagAccountSession& session)
{
    return m_account->run(session);
}

// Returns while the window is still up; the caller goes on working and must end it with
// closeTagServiceWait().
void SettingsDialogWindows::showTagServiceWait(const QString& host, const std::function<void()>& cancel)
{
    m_wait->start(QObject::tr("Post tag online"), QObject::tr("Posting your anti-spam tag to %1 ...").arg(host),
                  cancel);
}

void SettingsDialogWindows::closeTagServiceWait()
{
    m_wait->finish();
}

// Uses the same window as the tag wait: a start during another wait would replace its title, text
// and cancel action.
void SettingsDialogWindows::showSendWait(const QString& text, const std::function<void()>& cancel)
{
    m_wait->start(QObject::tr("Sending messages"), text, cancel);
}

void SettingsDialogWindows::closeSendWait()
{
    m_wait->finish();
}

bool SettingsDialogWindows::editPop3Server(const QString& title, Pop3ServerFields& fields,
                                           const std::function<FieldRefusal(const Pop3ServerFields&)>& check)
{
    m_pop3->setTitle(title);
    m_pop3->setFields(fields);
    // Runs on each OK with the values just typed. A refusal with a text keeps the dialog open; an
    // empty check accepts whatever was typed.
    m_pop3->setCheck(check);
    if (m_pop3->run() != Box::AnswerOk)
        return false;
    fields = m_pop3->fields();
    return true;
}

QString SettingsDialogWindows::chooseLocalPath(const QString& title, const QString& current, bool folder)
{
    const QFileInfo info(current);
    // Starts at home when nothing is set, at the path itself when it exists, otherwise one level
    // up: a missing /data/key.pem starts in /data. Only that one level is tried.
    const QString start = current.isEmpty() ? QDir::homePath() : info.exists() ? current : info.absolutePath();
    if (folder)
        return QFileDialog::getExistingDirectory(m_main, title, start,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    return QFileDialog::getOpenFileName(m_main, title, start, QString(), nullptr, QFileDialog::DontUseNativeDialog);
}

bool SettingsDialogWindows::editSending(SendingFields& fields,
                                        const std::function<QString(const SendingFields&)>& check)
{
    m_sending->setFields(fields);
    m_sending->setCheck(check);
    // As in editPop3Server(), fields is written only after OK.
    if (m_sending->run() != Box::AnswerOk)
        return false;
    fields = m_sending->fields();
    return true;
}

QString SettingsDialogWindows::chooseCaFile(const QString& current)
{
    // Opens in the folder of the current file without testing that it exists: /etc/ssl/ca.pem
    // gives /etc/ssl.
    const QString folder = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
    return QFileDialog::getOpenFileName(m_main, QObject::tr("Certificate authority file"), folder,
                                        QObject::tr("PEM certificates (*.pem *.crt *.cer);;All files (*)"), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}
