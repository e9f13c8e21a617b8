#pragma once
// A Screen that records what the commands ask of the main window. Entering a mode shows what
// the mode table says, as the real window does, so tests assert through the one table.
#include "records/RunState.h"
#include "screens/Screen.h"
#include "shell/ModeTable.h"
#include <QHash>
#include <QStringList>

class RecordingScreen : public Screen
{
public:
    explicit RecordingScreen(RunState& state, QStringList* log = nullptr) : state(state), log(log) {}

    void enterMode(const QString& mode) override
    {
        state.CurrentMode = mode;
        const auto row = modeScreen(mode);
        if (!row)
            return;
        panels = row->panels.value_or(panels);
        shownPage = row->page.value_or(shownPage);
        modeTitle = row->title.value_or(modeTitle);
        topBar = row->topBar.value_or(topBar);
        bottomBar = row->bottomBar.value_or(bottomBar);
        menus = row->menus.value_or(menus);
    }
    void setActionCaption(const QString& action, const QString& caption) override { captions[action] = caption; }
    void setCommandsEnabled(const QStringList& names, bool enabled) override
    {
        for (const QString& name : names)
            commandEnabled[name] = enabled;
    }
    void holdCommands(bool held) override
    {
        if (log)
            log->append(held ? QStringLiteral("hold commands") : QStringLiteral("release commands"));
    }

    RunState& state;
    QStringList* log;
    QString panels, modeTitle;
    int shownPage = 0;
    bool topBar = false, bottomBar = false;
    QStringList menus;
    QHash<QString, QString> captions;
    QHash<QString, bool> commandEnabled;
};
