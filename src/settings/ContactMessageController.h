#pragma once
#include "records/RunState.h"
#include "records/TMailUnit.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"
#include "settings/OutgoingSend.h"

#include <QList>
#include <QString>

class SettingsDialogs;

namespace ContactMessageText {
inline const QString NothingTicked =
    QStringLiteral("You have not selected any e-mails from the list to send a message to.");
inline const QString NoAgent = QStringLiteral("The mail agent for sending out messages has not been chosen.");
inline const QString EmptyText = QStringLiteral("You left the text window empty. The message will not be sent.");
inline const QString Sent = QStringLiteral("Message has been sent successfully.");
inline const QString DefaultSubject = QStringLiteral("message");
} // namespace ContactMessageText

// What the message editor (TformMessageEditor) holds: the user's subject and text.
struct MessageDraft
{
    QString subject;
    QString text;
};

// The editor's "Send": refuses (and says so) a text that is empty once trimmed.
bool AcceptMessageText(UserDialogs& dialogs, const QString& text);

// One message per ticked row, in row order, to the secure-list entry of that row.
TMailUnitList ContactMessages(const QStringList& secureList, const QList<int>& tickedRows, const QString& agentId,
                              const MessageDraft& draft);

// "Prepare message" on the secure-list screen: one message written in the editor, sent to
// every ticked entry through the outgoing mail agent.
class ContactMessageController
{
public:
    ContactMessageController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, Screen& screen);

    // actEmail_SendMessage. Row n of tickedRows stands for SecureList line n.
    void sendMessage(const QList<int>& tickedRows);
    // The longest any step of the send may take (tests shorten it).
    void setSendTimeoutMs(int ms) { m_sendTimeoutMs = ms; }

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
    Screen& m_screen;
    int m_sendTimeoutMs = SendTimeoutMs;
};
