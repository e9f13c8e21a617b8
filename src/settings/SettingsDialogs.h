#pragma once
#include "mailaccess/Pop3Security.h"
#include "mailaccess/SendRoute.h"

#include <QSslCertificate>
#include <QString>
#include <functional>

class TagAccountSession;
class TagDialogSession;

struct MessageDraft;
struct NotificationDraft;

// The fields of the POP3 server dialog, as texts the way the user typed them. A setting the
// dialog gains for a source is a member here, read and stored by MailSourcesController.
struct Pop3ServerFields
{
    QString name;
    QString host;
    QString port;
    QString login;
    QString password;
    bool active = true;
    // The encryption shown and chosen; nullopt: the default of the port (a dialog may leave it so).
    std::optional<MailEncryption> encryption = std::nullopt;
    // The certificate the user trusted for the source (null: none), and whether to withdraw it.
    QSslCertificate pinned = QSslCertificate();
    bool removePin = false;
    // The server's kind; for IMAP, the folder checked, the folder for Likely spam (empty: the
    // server's own Junk folder) and whether Likely spam goes there after each check.
    bool imap = false;
    QString folder = QStringLiteral("INBOX");
    QString junkFolder = QString();
    bool moveSpam = false;
};

// Closes a waiting window when it goes, so that every way out of the wait closes it.
class WaitClosed
{
public:
    explicit WaitClosed(std::function<void()> close) : m_close(std::move(close)) {}
    ~WaitClosed() { m_close(); }
    WaitClosed(const WaitClosed&) = delete;
    WaitClosed& operator=(const WaitClosed&) = delete;

private:
    std::function<void()> m_close;
};

// How mail leaves this computer, as the sending dialog shows and gives it back.
struct SendingFields
{
    bool smtp = false;
    QString sendmail; // the mail program
    SmtpServer server;
    bool operator==(const SendingFields&) const = default;
};

// Why the dialog's OK is refused, and which field to return to; no text: accepted.
struct FieldRefusal
{
    enum Field { None, Name, Host, Port, Login, Password, Folder, JunkFolder };
    QString text;
    Field field = None;
};

// The modal dialogs of the settings screens, one call per dialog. The settings controllers talk
// to the user only through this and UserDialogs; settings/ui implements it over the real
// dialogs (each placed by placeDialog), tests with a script. A new dialog adds one call here.
class SettingsDialogs
{
public:
    virtual ~SettingsDialogs() = default;
    // TformMessageEditor, shown empty; on "Send" draft holds what was typed. False on "cancel".
    virtual bool editMessage(MessageDraft& draft) = 0;
    // TformNotification, filled from draft; on "Send" draft holds the text, the subject and the
    // ticks as the user left them. False on "cancel".
    virtual bool editNotification(NotificationDraft& draft) = 0;

    // TformChangePassword over session: its OK and delete link call the session. "ok" or "cancel".
    virtual QString changeTag(TagDialogSession& session) = 0;
    // The account identifier at the tag web service, asked before each posting. "ok" or "cancel".
    virtual QString enterAccountId(TagAccountSession& session) = 0;
    // A small window while the tag web service is asked; its Cancel calls cancel. Not modal to
    // the event loop: the caller waits in its own and closes the window.
    virtual void showTagServiceWait(const QString& host, const std::function<void()>& cancel) = 0;
    virtual void closeTagServiceWait() = 0;
    // The same window while messages are sent, showing text; its Cancel calls cancel.
    virtual void showSendWait(const QString& text, const std::function<void()>& cancel) = 0;
    virtual void closeSendWait() = 0;

    // TformFormIncomSet under title. OK asks check; a refusal is shown as a "mistake" and the
    // dialog stays open. True for "ok", with fields as the user left them.
    virtual bool editPop3Server(const QString& title, Pop3ServerFields& fields,
                                const std::function<FieldRefusal(const Pop3ServerFields&)>& check) = 0;

    // The e-mail entry dialog TformEmailEdit, shown with title and entry; true after OK, with
    // entry as the user left it (OK refuses an empty e-mail field itself).
    struct EmailEntry
    {
        QString email;
        QString name;
    };
    virtual bool editEmail(const QString& title, EmailEntry& entry) = 0;
    // The file-save dialog, opened in folder with fileName and the type filter; the chosen
    // path, empty when cancelled.
    virtual QString chooseSaveFile(const QString& folder, const QString& fileName, const QString& filter) = 0;
    // A file chooser for the certificate authority file, opened at current; empty on cancel.
    virtual QString chooseCaFile(const QString& current) = 0;
    // A chooser of a folder (folder true) or a file under title, opened at current; empty on cancel.
    virtual QString chooseLocalPath(const QString& title, const QString& current, bool folder) = 0;
    // The sending dialog: the sendmail program or an SMTP server. OK asks check, whose text is
    // shown as a "mistake" while the dialog stays open. True for "ok", with fields as left.
    virtual bool editSending(SendingFields& fields, const std::function<QString(const SendingFields&)>& check) = 0;
};
