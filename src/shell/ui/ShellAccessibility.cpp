#include "shell/ui/ShellAccessibility.h"

#include "shell/ui/LinkPanel.h"

#include <QAccessibleWidget>
#include <QAction>

namespace {

QString plainCaption(const QAction* command)
{
    QString caption = command->text();
    return caption.remove(QLatin1Char('&')).trimmed();
}

// A link or picture bound to a command.
class CommandAccessible : public QAccessibleWidget
{
public:
    CommandAccessible(QWidget* widget, QAction* command, bool runs, QAccessible::Role displayRole)
        : QAccessibleWidget(widget, runs ? QAccessible::Button : displayRole), m_command(command), m_runs(runs)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return plainCaption(m_command);
        case QAccessible::Description:
            return m_command->statusTip();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (m_runs)
            s.disabled = !m_command->isEnabled();
        return s;
    }

    QStringList actionNames() const override
    {
        return m_runs ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& actionName) override
    {
        if (!m_runs || actionName != pressAction())
            return;
        if (auto* link = qobject_cast<TLink*>(widget()))
            link->click();
        else
            m_command->trigger(); // a disabled command ignores it
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAction* m_command;
    bool m_runs;
};

// A panel of links: a group named after its first command, unless it has a name of its own.
class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(TLinkPanel* panel) : QAccessibleWidget(panel, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        auto* panel = static_cast<TLinkPanel*>(widget());
        // A panel without a header is still named by its first command ("Settings").
        if (t == QAccessible::Name && panel->accessibleName().isEmpty() && !panel->commands().isEmpty())
            return plainCaption(panel->commands().first());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* shellFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TLink")) {
        auto* link = static_cast<TLink*>(object);
        return new CommandAccessible(link, link->command(), !link->readOnly, QAccessible::StaticText);
    }
    if (className == QLatin1String("TLinkImage")) {
        auto* image = static_cast<TLinkImage*>(object);
        return new CommandAccessible(image, image->command(), image->clickable(), QAccessible::Graphic);
    }
    if (className == QLatin1String("TLinkPanel"))
        return new PanelAccessible(static_cast<TLinkPanel*>(object));
    return nullptr;
}

} // namespace

void installShellAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(shellFactory);
}

void keepFocusVisible(QWidget* window)
{
    const QWidget* focused = window->focusWidget();
    if (focused && focused->isVisible() && (focused->focusPolicy() & Qt::TabFocus))
        return;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
