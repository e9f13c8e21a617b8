/*
 * Changes the anti-spam tag and keeps the history of earlier tags. changeTag() loads the history
 * and hands a session to the dialog, which works on the history in memory through ok() and
 * deleteRows(). Files are written after the dialog has closed with OK; on Cancel the history in
 * memory is put back.
 */
#include "settings/TagController.h"

#include "records/Settings.h"
#include "records/Store.h"
#include "settings/SettingsDialogs.h"

#include <algorithm>

TagDialogSession::TagDialogSession(RunState& state, UserDialogs& dialogs, const QString& tag)
    : m_state(state), m_dialogs(dialogs), m_tag(tag)
{
}

bool TagDialogSession::ok(const QString& field)
{
    const QString tag = OneLineText(field).trimmed();
    if (tag.isEmpty()) {
        m_dialogs.refuse(TagTexts::NoTag);
        return false;
    }
    // The length is taken after trimming, so blanks around the tag do not count: 256 characters
    // pass, 257 are refused.
    if (tag.size() > TagTexts::MaxTagLength) {
        m_dialogs.refuse(TagTexts::TooLong(tag.size()));
        return false;
    }
    // A tag back in use leaves the history (the last of equal lines); the one it replaces
    // enters it when the command ends.
    const qsizetype used = m_state.TagHistoryList.lastIndexOf(tag);
    if (used >= 0) {
        if (!m_dialogs.confirm(TagTexts::UsedBefore))
            return false;
        m_state.TagHistoryList.removeAt(used);
    }
    m_accepted = tag;
    return true;
}

bool TagDialogSession::deleteRows(const QList<int>& tickedRows)
{
    QList<int> rows;
    // Rows outside the history and repeated rows are dropped, since removing the same index twice
    // would delete a neighbour as well.
    for (int row : tickedRows)
        if (row >= 0 && row < m_state.TagHistoryList.size() && !rows.contains(row))
            rows.append(row);
    if (rows.isEmpty() || !m_dialogs.confirm(TagTexts::ConfirmDelete))
        return false;
    std::sort(rows.begin(), rows.end());
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        m_state.TagHistoryList.removeAt(rows[i]);
    return true;
}

TagController::TagController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs)
{
}

void TagController::changeTag()
{
    const QString oldTag = GetSetting(m_state.SettingsList, SettingKeys::Password);
    LoadStore(m_state.TagHistoryPath, m_state.TagHistoryList);
    // Cancel drops the dialog's deletions: from the file, or from this copy when there is none.
    const QStringList historyBefore = m_state.TagHistoryList;

    TagDialogSession session(m_state, m_dialogs, oldTag);
    if (m_settingsDialogs.changeTag(session) == Box::AnswerCancel) {
        if (!LoadStore(m_state.TagHistoryPath, m_state.TagHistoryList))
            m_state.TagHistoryList = historyBefore;
        return;
    }
    const QString newTag = session.acceptedTag();
    if (newTag != oldTag) {
        SetSetting(m_state.SettingsList, SettingKeys::Password, newTag);
        SaveStore(m_state.SettingsPath, m_state.SettingsList);
        m_state.TagHistoryList.append(oldTag);
    }
    // Saved even when the tag stayed the same, because the dialog may have deleted lines from the
    // history.
    SaveStore(m_state.TagHistoryPath, m_state.TagHistoryList);
    m_dialogs.inform(TagTexts::Changed);
}
