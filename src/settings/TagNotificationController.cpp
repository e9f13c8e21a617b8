/*
 * Tells chosen people on the secure list about the anti-spam tag. inform() checks that an agent, a
 * usable tag and a non-empty list are there, builds a draft and lets the user edit it.
 * NotificationMessages() then turns the ticked rows into one message each, and SendAndReport()
 * sends them and shows the outcome. CheckNotificationSend() judges a draft and tells which part of
 * the dialog to return to.
 */
#include "settings/TagNotificationController.h"

#include "records/RecordLine.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "settings/NotificationTemplate.h"
#include "settings/OutgoingSend.h"
#include "settings/SettingsDialogs.h"
#include "settings/TagController.h"

namespace {

QString notificationText(const QString& appFolder, const QString& tag)
{
    const QString text = ReadTextFile(JoinPath(appFolder, NotificationFileName));
    // Without any template text the message is just the tag, so the draft still carries it.
    return text.isEmpty() ? tag : ApplyTemplate(text, TagNotificationText::TemplateBlock, tag);
}

} // namespace

NotificationCheck CheckNotificationSend(UserDialogs& dialogs, const NotificationDraft& draft)
{
    const QString text = TrimBlanks(draft.text);
    if (text.isEmpty()) {
        dialogs.refuse(TagNotificationText::EmptyText);
        return NotificationCheck::StayOnText;
    }
    // The search is case-sensitive, so "Blue Sky" does not count as the tag "blue sky". A text
    // without the tag is a question, not a refusal: any answer but Cancel goes on to the ticks.
    if (!text.contains(draft.tag)
        && dialogs.GetAnswer(Box::KindQuestion, TagNotificationText::TagMissingTitle, TagNotificationText::TagMissing)
               == Box::AnswerCancel)
        return NotificationCheck::StayOnText;
    if (!draft.ticked.contains(true)) {
        dialogs.refuse(TagNotificationText::NothingTicked);
        return NotificationCheck::StayOnList;
    }
    return NotificationCheck::Accept;
}

TMailUnitList NotificationMessages(const NotificationDraft& draft, const QString& agentId)
{
    const QString body = TrimBlanks(draft.text);
    TMailUnitList units;
    // Address, name and tick belong together by row number. The loop stops at the shorter of ticks
    // and addresses, and a missing or blank name is replaced by the address.
    for (qsizetype row = 0; row < draft.ticked.size() && row < draft.addresses.size(); ++row) {
        if (!draft.ticked[row])
            continue;
        TMailUnit unit;
        unit.Source = agentId;
        unit.SenderAddress = TrimBlanks(draft.addresses[row]);
        const QString name = row < draft.names.size() ? TrimBlanks(draft.names[row]) : QString();
        unit.SenderName = name.isEmpty() ? unit.SenderAddress : name;
        unit.Subject = draft.subject;
        unit.Body = body;
        units.append(unit);
    }
    return units;
}

TagNotificationController::TagNotificationController(RunState& state, UserDialogs& dialogs,
                                                     SettingsDialogs& settingsDialogs, Screen& screen)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs), m_screen(screen)
{
}

void TagNotificationController::inform()
{
    const QString agentId = GetSetting(m_state.SettingsList, SettingKeys::Outgoing);
    if (agentId.isEmpty())
        return m_dialogs.refuse(TagNotificationText::NoAgent);
    const QString tag = GetSetting(m_state.SettingsList, SettingKeys::Password);
    if (tag.isEmpty())
        return m_dialogs.refuse(TagNotificationText::NoTag);
    if (tag.size() > TagTexts::MaxTagLength)
        return m_dialogs.refuse(TagTexts::StoredTooLong(tag.size()));
    // Read afresh from the file, after the checks that need just the settings in memory.
    LoadStore(m_state.SecureListPath, m_state.SecureList);
    if (m_state.SecureList.isEmpty())
        return m_dialogs.refuse(TagNotificationText::NoSecureList);

    NotificationDraft draft;
    draft.text = notificationText(m_state.AppFolder, tag);
    draft.subject = TagNotificationText::Subject;
    draft.tag = tag;
    for (const QString& line : std::as_const(m_state.SecureList)) {
        draft.addresses.append(SecureAddress(line));
        draft.names.append(SecureName(line));
    }
    // One tick per address, all off, so nobody is written to unless the user picks them.
    draft.ticked.fill(false, draft.addresses.size());
    if (!m_settingsDialogs.editNotification(draft))
        return;

    // The same agent id marks each message as its source and selects the agent that sends it.
    SendAndReport(m_screen, m_dialogs, m_settingsDialogs, NotificationMessages(draft, agentId), agentId, m_state,
                  TagNotificationText::Sent, m_sendTimeoutMs);
}
