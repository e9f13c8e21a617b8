#pragma once
#include "records/RunState.h"
#include "records/TMailUnit.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"
#include "settings/OutgoingSend.h"

#include <QList>
#include <QString>
#include <QStringList>

class SettingsDialogs;

namespace TagNotificationText {
inline const QString NoAgent = QStringLiteral(
    "You must define a mail agent for outgoing messages before sending a notification. Please make all the "
    "appropriate settings and repeat the operation.");
inline const QString NoTag =
    QStringLiteral("You must have an anti-spam tag. Without one you cannot send a notification.");
inline const QString NoSecureList = QStringLiteral("You must have a secure list in order to send a notification.");
inline const QString Subject = QStringLiteral("Anti-spam tag change notification");
inline const QString EmptyText =
    QStringLiteral("You left the notification text window empty. The message will not be sent.");
inline const QString TagMissingTitle = QStringLiteral("IMPORTANT DATA MISSED");
inline const QString TagMissing = QStringLiteral(
    "The anti-spam tag is missing in your notification text. If you send the notification text as it is, your "
    "receivers will not be informed about the change of your tag. Do you want to proceed anyway?");
inline const QString NothingTicked = QStringLiteral(
    "You have not selected any e-mails to send a notification text to. You must select at least one e-mail to "
    "be able to send a notification text.");
inline const QString Sent = QStringLiteral("Anti-spam tag change notification has been sent successfully.");
inline const QString TemplateBlock = QStringLiteral("code");
} // namespace TagNotificationText

// What the notification dialog (TformNotification) shows and gives back.
struct NotificationDraft
{
    QString subject;
    QString text;
    QString tag;           // the current tag, which the text should hold
    QStringList addresses; // one row per secure-list line: the address ...
    QStringList names;     // ... and the name
    QList<bool> ticked;    // one per row
};

// Where the dialog goes after "Send": closed with "ok", or kept open on one of its pages.
enum class NotificationCheck { Accept, StayOnText, StayOnList };

// The dialog's three checks on "Send", in their order: an empty text (refused), a text without
// the tag (asked), no ticked row (refused).
NotificationCheck CheckNotificationSend(UserDialogs& dialogs, const NotificationDraft& draft);

// One message per ticked row, in row order.
TMailUnitList NotificationMessages(const NotificationDraft& draft, const QString& agentId);

// "Send tag by e-mail": the notification built from notification.txt and the current tag, sent
// to the secure-list entries ticked in the dialog through the outgoing mail agent.
class TagNotificationController
{
public:
    TagNotificationController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, Screen& screen);

    // actSetup_Inform.
    void inform();
    // The longest any step of the send may take (tests shorten it).
    void setSendTimeoutMs(int ms) { m_sendTimeoutMs = ms; }

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
    Screen& m_screen;
    int m_sendTimeoutMs = SendTimeoutMs;
};
