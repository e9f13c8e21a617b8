#pragma once
#include "widgetkit/DialogFrame.h"
#include "shell/BackgroundController.h"

#include <functional>

class QCheckBox;
class QSpinBox;

// "Background checks": how often the quiet check runs, and whether Quillet starts in the tray
// at login. Its Help button opens the help topic of the feature.
class TformBackground : public DialogFrame, public BackgroundDialog
{
    Q_OBJECT
public:
    static inline const QString HelpTopic = QStringLiteral("IDH_Background");

    TformBackground(QWidget* parent, std::function<void()> showHelp);

    std::optional<BackgroundChoice> ask(const BackgroundChoice& current) override;

private:
    QCheckBox* m_every;
    QSpinBox* m_minutes;
    QCheckBox* m_atLogin;
};
