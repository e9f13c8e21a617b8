#pragma once

struct MessageDraft;
struct NotificationDraft;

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
};
