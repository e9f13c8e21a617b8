#pragma once
#include "records/RecordLine.h"
#include "records/RunState.h"
#include "screens/UserDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

class SettingsDialogs;

namespace TagTexts {
inline const QString HistoryCaption = QStringLiteral("Previous anti-spam tags");
inline const QString Changed = QStringLiteral("The anti-spam tag has been changed successfully.");
inline const QString NoTag = QStringLiteral("You have not entered an anti-spam tag. Please do so.");
inline const QString UsedBefore =
    QStringLiteral("This anti-spam tag has been used before. Do you want to use it anyway?");
inline const QString ConfirmDelete =
    QStringLiteral("You are about to delete the selected items from the list of the previously used anti-spam tags. "
                   "Do you want to proceed?");
// A tag is a word or phrase that friends type by hand: this is far above any such, and it keeps
// the tag web request's address and a notification made from a template short.
inline constexpr qsizetype MaxTagLength = 256;
inline QString TooLong(qsizetype length)
{
    return QStringLiteral("An anti-spam tag may be at most %1 characters long; this one has %2. Please shorten it.")
        .arg(MaxTagLength)
        .arg(length);
}
// The tag as read from generalset.vdb (a file edited by hand or damaged).
inline QString StoredTooLong(qsizetype length)
{
    return QStringLiteral("The anti-spam tag stored in generalset.vdb is %1 characters long, but a tag may be at "
                          "most %2. Please enter a new one under \"Anti-spam tag\".")
        .arg(length)
        .arg(MaxTagLength);
}
} // namespace TagTexts

// What the tag dialog shows and does while it is open: its field and history rows, OK and the
// delete link. The dialog (real or scripted) calls ok() and deleteRows() and shows history().
class TagDialogSession
{
public:
    TagDialogSession(RunState& state, UserDialogs& dialogs, const QString& tag);

    QString tag() const { return m_tag; } // the field when opened
    QString historyCaption() const { return TagTexts::HistoryCaption; }
    const QStringList& history() const { return m_state.TagHistoryList; } // row n: line n

    // OK with the field's text: true when the dialog closes with "ok", false when it stays open.
    bool ok(const QString& field);
    // The delete link with the ticked rows: true when lines were deleted (rebuild the rows).
    bool deleteRows(const QList<int>& tickedRows);

    QString acceptedTag() const { return m_accepted; } // the tag of the last accepted OK

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    QString m_tag;
    QString m_accepted;
};

// "Anti-spam tag" (actSetup_Password): shows and changes the tag, and prunes the earlier tags.
class TagController
{
public:
    TagController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs);

    void changeTag();

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
};
