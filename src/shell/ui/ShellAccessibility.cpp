#include "shell/ui/ShellAccessibility.h"

#include "shell/ui/AccessibleLists.h"
#include "shell/ui/LinkPanel.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFocusFrame>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>
#include <QWindow>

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

    QStringList actionNames() const override { return m_runs ? QStringList{pressAction()} : QStringList{}; }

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

// A widget some of whose children are parts of its drawing, not things to read or use.
class WidgetWithHiddenParts : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shownChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QObject* object = child ? child->object() : nullptr;
        return object && object->isWidgetType() ? int(shownChildren().indexOf(static_cast<QWidget*>(object))) : -1;
    }

protected:
    virtual bool isPart(const QWidget* child) const = 0;

private:
    // The children Qt reads, less the parts.
    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !qobject_cast<QFocusFrame*>(child) && !qobject_cast<QMenu*>(child)
                && !isPart(child))
                children.append(child);
        }
        return children;
    }
};

// A panel of links: a group named after its first command, unless it has a name of its own.
// Each command is read once, through its link: the picture beside it is part of the drawing.
class PanelAccessible : public WidgetWithHiddenParts
{
public:
    explicit PanelAccessible(TLinkPanel* panel) : WidgetWithHiddenParts(panel, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        auto* panel = static_cast<TLinkPanel*>(widget());
        // A panel without a header is still named by its first command ("Settings").
        if (t == QAccessible::Name && panel->accessibleName().isEmpty() && !panel->commands().isEmpty())
            return plainCaption(panel->commands().first());
        return QAccessibleWidget::text(t);
    }

protected:
    bool isPart(const QWidget* child) const override { return qobject_cast<const TLinkImage*>(child); }
};

// A dialog, less the hidden label that only carries its answer word ("ok", "cancel") to the code.
class DialogAccessible : public WidgetWithHiddenParts
{
public:
    explicit DialogAccessible(QDialog* dialog) : WidgetWithHiddenParts(dialog, QAccessible::Dialog) {}

protected:
    bool isPart(const QWidget* child) const override
    {
        return child->isHidden() && child->objectName() == QLatin1String("lblResult");
    }
};

// The program: its windows as Qt lists them, and the pop-up menu on show, which Qt leaves out
// because a pop-up is not a window of its own kind.
class ProgramAccessible : public QAccessibleApplication
{
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> shown = popups();
        return index - windows < shown.size() ? QAccessible::queryAccessibleInterface(shown[index - windows]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (auto* menu = qobject_cast<QMenu*>(child ? child->object() : nullptr)) {
            const qsizetype at = popups().indexOf(menu);
            return at < 0 ? -1 : QAccessibleApplication::childCount() + int(at);
        }
        return QAccessibleApplication::indexOfChild(child);
    }

    QAccessibleInterface* focusChild() const override
    {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            return QAccessible::queryAccessibleInterface(menu);
        return QAccessibleApplication::focusChild();
    }

private:
    static QList<QMenu*> popups()
    {
        QList<QMenu*> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible())
                shown.append(menu);
        return shown;
    }
};

// Tells assistive tools that a pop-up menu came into the program's tree or left it, so that a
// tool that keeps a copy of the tree (every AT-SPI client does) sees it at all.
class PopupAnnouncer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Hide) && qobject_cast<QMenu*>(watched)
            && static_cast<QWidget*>(watched)->isWindow() && QAccessible::isActive()) {
            QAccessibleEvent change(watched, shown ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&change);
        }
        return false;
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
    if (className == QLatin1String("QDialog"))
        return new DialogAccessible(static_cast<QDialog*>(object));
    if (className == QLatin1String("QTreeView"))
        return checkListAccessible(static_cast<QTreeView*>(object));
    if (className == QLatin1String("QTabBar"))
        return tabStripAccessible(static_cast<QTabBar*>(object));
    if (className == QLatin1String("QApplication") && object == qApp)
        return new ProgramAccessible;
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
    qApp->installEventFilter(new PopupAnnouncer(qApp));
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
