#pragma once
#include "records/RunState.h"
#include "screens/UserDialogs.h"

#include <QString>
#include <functional>
#include <optional>

// What the "Background checks" dialog shows and gives back.
struct BackgroundChoice
{
    int minutes = 0; // 0: no check in the background
    bool startAtLogin = false;
};

// The dialog of "Background checks"; the shell shows its window, tests answer with a script.
class BackgroundDialog
{
public:
    virtual ~BackgroundDialog() = default;
    // The user's choice, or nothing when cancelled.
    virtual std::optional<BackgroundChoice> ask(const BackgroundChoice& current) = 0;
};

// The minutes of the "CheckEveryMinutes" setting; 0 when absent or not a count of minutes.
int CheckEveryMinutes(const QStringList& settings);

// "Background checks": the schedule of the quiet check (kept in generalset.vdb) and the
// start-up entry (kept where the desktop looks for it).
class BackgroundController
{
public:
    static constexpr int MaxMinutes = 24 * 60;

    // program: what the start-up entry starts; applyMinutes: tells the schedule the new interval.
    BackgroundController(RunState& state, UserDialogs& dialogs, BackgroundDialog& dialog, QString program,
                         std::function<void(int)> applyMinutes, QString autostartPath = QString());

    void run();

private:
    RunState& m_state;
    UserDialogs& m_dialogs;
    BackgroundDialog& m_dialog;
    QString m_program;
    std::function<void(int)> m_applyMinutes;
    QString m_autostartPath;
};
