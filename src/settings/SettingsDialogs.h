#pragma once

// The modal dialogs of the settings screens, one call per dialog. The settings controllers talk
// to the user only through this and UserDialogs; settings/ui implements it over the real
// dialogs (each placed by placeDialog), tests with a script. A new dialog adds one call here.
class SettingsDialogs
{
public:
    virtual ~SettingsDialogs() = default;
};
