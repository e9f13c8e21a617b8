/*
 * Asks for the background check settings in one dialog and returns them as a value, leaving it to
 * the caller to apply them. Zero minutes stands for checks switched off, and the check box carries
 * that state because the minutes field cannot show it.
 */
#include "shell/ui/TformBackground.h"

#include "screens/UserDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TformBackground::TformBackground(QWidget* parent, std::function<void()> showHelp)
    : DialogFrame(parent, QStringLiteral("TformBackground"), tr("Background checks"), tr("OK"))
{
    auto* row = new QHBoxLayout;
    m_every = new QCheckBox(tr("&Check for new messages every"), this);
    m_every->setObjectName(QStringLiteral("cbBackground_Every"));
    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(QStringLiteral("edBackground_Minutes"));
    // The range starts at 1 because 0 is kept to mean no checks.
    m_minutes->setRange(1, BackgroundController::MaxMinutes);
    m_minutes->setSuffix(tr(" minutes"));
    m_minutes->setAccessibleName(tr("Minutes between two checks"));
    row->addWidget(m_every);
    row->addWidget(m_minutes);
    row->addStretch(1);
    body()->addLayout(row);
    connect(m_every, &QCheckBox::toggled, m_minutes, &QWidget::setEnabled);

    auto* note = new QLabel(tr("A check in the background only reads: it never deletes or moves mail and asks "
                               "nothing. It waits while you work in the window, shows in the tray that it runs, "
                               "and tells you of new tagged and permitted mail."),
                            this);
    note->setObjectName(QStringLiteral("lblBackground_Note"));
    note->setWordWrap(true);
    body()->addWidget(note);

    m_atLogin = new QCheckBox(tr("&Start Quillet in the tray when I log in"), this);
    m_atLogin->setObjectName(QStringLiteral("cbBackground_Login"));
    body()->addWidget(m_atLogin);

    auto* help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("btBackground_Help"));
    help->setAccessibleName(tr("Help"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open
    // the help.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [showHelp] { showHelp(); });
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(help);
    helpRow->addStretch(1);
    body()->addLayout(helpRow);
    setMinimumWidth(420);
}

std::optional<BackgroundChoice> TformBackground::ask(const BackgroundChoice& current)
{
    m_every->setChecked(current.minutes > 0);
    // The toggled signal fires only on a change. An unticked box set to unticked again sends
    // nothing, so the field's state is set here as well.
    m_minutes->setEnabled(current.minutes > 0);
    // With 0 stored, the field offers 15 for when the box is ticked. The spin box clamps a value
    // above its maximum.
    m_minutes->setValue(current.minutes > 0 ? current.minutes : 15);
    m_atLogin->setChecked(current.startAtLogin);
    m_every->setFocus();
    // No value means the dialog was not accepted, which differs from an accepted choice of 0
    // minutes.
    if (run() != Box::AnswerOk)
        return std::nullopt;
    // An unticked box gives 0 whatever the field shows: 30 with the box off returns 0, with it on
    // 30.
    return BackgroundChoice{m_every->isChecked() ? m_minutes->value() : 0, m_atLogin->isChecked()};
}
