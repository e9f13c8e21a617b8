#pragma once
// The surroundings of the sending commands: a program folder, both local mail agents present
// (a Maildir and an mbox spool in temporary folders), a recording sendmail, a scripted message
// box and scripted settings dialogs.
#include "records/RunState.h"
#include "records/Settings.h"
#include "screens/UserDialogs.h"
#include "settings/ContactMessageController.h"
#include "SettingsFakes.h"
#include "settings/TagNotificationController.h"
#include "support/AgentStores.h"
#include "support/RecordingScreen.h"
#include "support/RecordingSendmail.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

inline QString secureLine(const QString& address, const QString& name)
{
    return MakeSecureLine(address, name);
}

class SendingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.setFolder(folder.path());
        maildir = stores.filePath(QStringLiteral("Maildir"));
        spool = stores.filePath(QStringLiteral("spool"));
        ASSERT_TRUE(makeMaildir(maildir));
        ASSERT_TRUE(writeFileBytes(spool, QByteArray()));
        SetSetting(state.SettingsList, SettingKeys::MaildirPath, maildir);
        SetSetting(state.SettingsList, SettingKeys::MailSpoolPath, spool);
        SetSetting(state.SettingsList, SettingKeys::SendmailPath, sendmail.path());
    }

    void setAgent(const QString& id) { SetSetting(state.SettingsList, SettingKeys::Outgoing, id); }

    // The recipient header of each message handed to sendmail, in order.
    QStringList sentTo() const
    {
        QStringList to;
        for (int call = 1; call <= sendmail.callCount(); ++call) {
            const QByteArray message = sendmail.message(call);
            const qsizetype at = message.indexOf("\nTo: ");
            to.append(at < 0 ? QString()
                             : QString::fromUtf8(message.mid(at + 5, message.indexOf('\n', at + 1) - at - 5)));
        }
        return to;
    }

    QTemporaryDir folder, stores;
    QString maildir, spool;
    RecordingSendmail sendmail;
    RunState state;
    ScriptedDialogs box;
    ScriptedSettingsDialogs settingsDialogs;
    QStringList screenLog;
    RecordingScreen screen{state, &screenLog};
};
