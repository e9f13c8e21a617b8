#pragma once
// The settings dialogs as a script: each dialog call runs the test's handler with what the
// dialog shows (what a user would do there), or answers "cancel" when there is none. The tag
// dialogs also write into a log shared with the other fakes.
#include "settings/ContactMessageController.h"
#include "settings/SettingsDialogs.h"
#include "settings/TagNotificationController.h"
#include "settings/TagController.h"
#include "settings/TagPostController.h"
#include "support/ScriptedDialogs.h"

#include <functional>
#include <optional>

class ScriptedSettingsDialogs : public SettingsDialogs
{
public:
    ScriptedSettingsDialogs() : log(ownLog) {}
    explicit ScriptedSettingsDialogs(EventLog& log) : log(log) {}

    bool editMessage(MessageDraft& draft) override
    {
        ++messageEditorShown;
        return onMessage ? onMessage(draft) : false;
    }
    bool editNotification(NotificationDraft& draft) override
    {
        ++notificationShown;
        shownNotification = draft;
        return onNotification ? onNotification(draft) : false;
    }

    QString changeTag(TagDialogSession& session) override
    {
        log.append(QStringLiteral("tag dialog"));
        return onChangeTag ? onChangeTag(session) : Box::AnswerCancel;
    }
    // Without a handler the stored identifier is confirmed with OK.
    QString enterAccountId(TagAccountSession& session) override
    {
        log.append(QStringLiteral("account dialog: ") + session.accountId());
        if (onAccount)
            return onAccount(session);
        return session.ok(session.accountId()) ? Box::AnswerOk : Box::AnswerCancel;
    }
    void showTagServiceWait(const QString& host, const std::function<void()>& cancel) override
    {
        log.append(QStringLiteral("wait: ") + host);
        cancelWait = cancel;
    }
    void closeTagServiceWait() override
    {
        log.append(QStringLiteral("close wait"));
        cancelWait = nullptr;
    }
    // While messages are sent: onSendWait runs with the window's Cancel (a user who clicks it).
    void showSendWait(const QString& text, const std::function<void()>& cancel) override
    {
        log.append(QStringLiteral("send wait: ") + text);
        cancelWait = cancel;
        if (onSendWait)
            onSendWait(cancel);
    }
    void closeSendWait() override
    {
        log.append(QStringLiteral("close send wait"));
        cancelWait = nullptr;
    }

    // The POP3 server dialog as a user who types pop3Answers[i] and presses OK (nullopt: Cancel).
    // A typed answer the dialog refuses is recorded and then cancelled, as a user giving up would.
    bool editPop3Server(const QString& title, Pop3ServerFields& fields,
                        const std::function<FieldRefusal(const Pop3ServerFields&)>& check) override
    {
        pop3Titles.append(title);
        pop3Shown.append(fields);
        const std::optional<Pop3ServerFields> typed = pop3Answers.isEmpty() ? std::nullopt : pop3Answers.takeFirst();
        if (!typed)
            return false;
        const FieldRefusal refusal = check(*typed);
        if (!refusal.text.isEmpty()) {
            pop3Refusals.append(refusal.text);
            return false;
        }
        fields = *typed;
        return true;
    }

    bool editEmail(const QString& title, EmailEntry& entry) override
    {
        emailTitles.append(title);
        emailOffered.append(entry);
        if (emailEntries.isEmpty())
            return false;
        entry = emailEntries.takeFirst();
        return true;
    }
    QString chooseSaveFile(const QString& folder, const QString& fileName, const QString& filter) override
    {
        saveDialog = {folder, fileName, filter};
        return savePath;
    }
    // The file chooser as a user who picks caFileAnswers[i] (empty: Cancel); current is recorded.
    QString chooseCaFile(const QString& current) override
    {
        caFileShown.append(current);
        return caFileAnswers.isEmpty() ? QString() : caFileAnswers.takeFirst();
    }
    // The chooser as a user who picks pathAnswers[i] (empty: Cancel); title and current recorded.
    QString chooseLocalPath(const QString& title, const QString& current, bool folder) override
    {
        pathShown.append(QStringLiteral("%1 %2: %3").arg(folder ? "folder" : "file", title, current));
        return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
    }
    // The sending dialog as a user who types sendingAnswers[i] and presses OK (nullopt: Cancel);
    // a refused answer is recorded and then cancelled.
    bool editSending(SendingFields& fields, const std::function<QString(const SendingFields&)>& check) override
    {
        sendingShown.append(fields);
        const std::optional<SendingFields> typed = sendingAnswers.isEmpty() ? std::nullopt : sendingAnswers.takeFirst();
        if (!typed)
            return false;
        if (const QString problem = check(*typed); !problem.isEmpty()) {
            sendingRefusals.append(problem);
            return false;
        }
        fields = *typed;
        return true;
    }

    std::function<bool(MessageDraft&)> onMessage;
    std::function<bool(NotificationDraft&)> onNotification;
    int messageEditorShown = 0;
    int notificationShown = 0;
    NotificationDraft shownNotification;
    std::function<QString(TagDialogSession&)> onChangeTag;
    std::function<QString(TagAccountSession&)> onAccount;
    std::function<void()> cancelWait; // the waiting window's Cancel while it is shown
    std::function<void(const std::function<void()>&)> onSendWait;
    QList<EmailEntry> emailEntries; // the entry dialog's fields at each OK; "cancel" when none is left
    QStringList emailTitles;
    QList<EmailEntry> emailOffered; // what each showing of the entry dialog was filled with
    QStringList saveDialog;         // folder, file name and filter of the last file-save dialog
    QString savePath;               // its answer; empty is "cancel"
    QList<std::optional<Pop3ServerFields>> pop3Answers;
    QStringList pop3Titles, pop3Refusals;
    QList<Pop3ServerFields> pop3Shown;
    QStringList caFileAnswers, caFileShown;
    QStringList pathAnswers, pathShown;
    QList<std::optional<SendingFields>> sendingAnswers;
    QList<SendingFields> sendingShown;
    QStringList sendingRefusals;
    EventLog ownLog;
    EventLog& log;
};
