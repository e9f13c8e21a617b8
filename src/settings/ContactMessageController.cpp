/*
 * Sends one message, written once, to each ticked entry of the secure list. sendMessage() checks
 * the rows and the outgoing agent, asks for the text, lets ContactMessages() build a separate unit
 * per recipient, and hands them all to SendAndReport().
 */
#include "settings/ContactMessageController.h"

#include "records/Settings.h"
#include "settings/OutgoingSend.h"
#include "settings/SettingsDialogs.h"

#include <algorithm>

namespace {

QList<int> rowsOnTheList(QList<int> rows, qsizetype listSize)
{
    // Sorting comes first because std::unique only drops equal neighbours. With a list of 3
    // entries, the rows 4, 1, 1, -1 come down to just 1.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([listSize](int row) { return row < 0 || row >= listSize; });
    return rows;
}

} // namespace

bool AcceptMessageText(UserDialogs& dialogs, const QString& text)
{
    if (!TrimBlanks(text).isEmpty())
        return true;
    dialogs.refuse(ContactMessageText::EmptyText);
    return false;
}

TMailUnitList ContactMessages(const QStringList& secureList, const QList<int>& tickedRows, const QString& agentId,
                              const MessageDraft& draft)
{
    const QString subject = TrimBlanks(draft.subject);
    const QString body = TrimBlanks(draft.text);
    TMailUnitList units;
    // Filtered here as well, since this function can be called on its own; rows that are already
    // filtered pass through unchanged.
    for (const int row : rowsOnTheList(tickedRows, secureList.size())) {
        TMailUnit unit;
        unit.Source = agentId;
        unit.SenderAddress = SecureAddress(secureList[row]);
        unit.SenderName = SecureName(secureList[row]);
        unit.Subject = subject.isEmpty() ? ContactMessageText::DefaultSubject : subject;
        unit.Body = body;
        units.append(unit);
    }
    return units;
}

ContactMessageController::ContactMessageController(RunState& state, UserDialogs& dialogs,
                                                   SettingsDialogs& settingsDialogs, Screen& screen)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs), m_screen(screen)
{
}

void ContactMessageController::sendMessage(const QList<int>& tickedRows)
{
    // Rows and agent are checked before the editor opens, so the user doesn't write a message that
    // has nowhere to go.
    const QList<int> rows = rowsOnTheList(tickedRows, m_state.SecureList.size());
    if (rows.isEmpty()) {
        m_dialogs.refuse(ContactMessageText::NothingTicked);
        return;
    }
    const QString agentId = GetSetting(m_state.SettingsList, SettingKeys::Outgoing);
    if (agentId.isEmpty()) {
        m_dialogs.refuse(ContactMessageText::NoAgent);
        return;
    }
    MessageDraft draft;
    if (!m_settingsDialogs.editMessage(draft))
        return;
    const TMailUnitList units = ContactMessages(m_state.SecureList, rows, agentId, draft);
    SendAndReport(m_screen, m_dialogs, m_settingsDialogs, units, agentId, m_state, ContactMessageText::Sent,
                  m_sendTimeoutMs);
}
