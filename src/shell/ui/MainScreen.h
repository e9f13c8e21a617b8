#pragma once
#include "screens/Screen.h"

class TformMain;

// The one Screen over the main window: every screen's commands enter their modes through it.
class MainScreen : public Screen
{
public:
    explicit MainScreen(TformMain& main) : m_main(main) {}

    void enterMode(const QString& mode) override;
    void setActionCaption(const QString& actionName, const QString& caption) override;
    void setCommandsEnabled(const QStringList& actionNames, bool enabled) override;
    void holdCommands(bool held) override;

private:
    TformMain& m_main;
};
