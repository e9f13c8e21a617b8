#pragma once
#include "records/RunState.h"
#include "records/SettingKeys.h"
#include "screens/Screen.h"
#include "screens/UserDialogs.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class SettingsDialogs;

namespace TagPostTexts {
inline const QString NoTag = QStringLiteral("You must have an anti-spam tag. Without one you cannot post it online.");
inline const QString NoAccountId = QStringLiteral("You have not entered your account identifier. Please do so.");
QString failure(const QString& host);
QString accountNotFound(const QString& host);
QString noEmail(const QString& host);
QString saved(const QString& host);
} // namespace TagPostTexts

// The setting "TagServiceUrl", or the built-in address (DefaultTagServiceUrl) while it is not set.
QUrl TagServiceBase(const QStringList& settings);

// What the account dialog shows and does before a posting: the stored identifier and OK.
class TagAccountSession
{
public:
    TagAccountSession(UserDialogs& dialogs, const QString& accountId, const QString& host)
        : m_dialogs(dialogs), m_accountId(accountId), m_host(host)
    {
    }

    QString accountId() const { return m_accountId; } // the field when opened
    QString host() const { return m_host; }           // the service it is posted to
    // OK with the field's text: true when the dialog closes with "ok", false when it stays open.
    bool ok(const QString& field);
    QString acceptedAccountId() const { return m_accepted; }

private:
    UserDialogs& m_dialogs;
    QString m_accountId;
    QString m_host;
    QString m_accepted;
};

// "Post tag online" (actSetup_UpdateWeb): sends the current tag to the tag web service under
// the user's account identifier and tells the user its answer.
class TagPostController
{
public:
    TagPostController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs, Screen& screen);

    void post();
    // How long the request may take in all (tests shorten it).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    SettingsDialogs& m_settingsDialogs;
    Screen& m_screen;
    int m_timeoutMs;
};
