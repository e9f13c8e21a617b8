/*
 * Makes the menu bar reachable by keyboard and binds the table's keys to commands. The shortcuts
 * are children of the window, and what a key does is decided only when it is pressed.
 */
#include "shell/ui/MenuKeys.h"

#include "shell/MenuTables.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace {

class AltKeyMenuStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only this hint is overridden; all others go to the base style.
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void makeMenuBarKeyboardReachable(QWidget* window, QMenuBar* bar)
{
    auto* altStyle = new AltKeyMenuStyle;
    // setStyle() does not take ownership, so the bar becomes the parent and frees the style.
    altStyle->setParent(bar);
    bar->setStyle(altStyle);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        for (QAction* menu : bar->actions()) {
            if (menu->isVisible()) {
                bar->setActiveAction(menu);
                return;
            }
        }
    });
}

void createScreenKeys(QWidget* window, std::function<int()> currentPage, std::function<QAction*(const QString&)> action)
{
    for (const KeyRow& row : keyTable()) {
        auto* key = new QShortcut(QKeySequence(row.key), window);
        key->setObjectName(QStringLiteral("key_") + row.key);
        // The callbacks are captured by value because they outlive this call. A key without a
        // command on the current page does nothing.
        QObject::connect(key, &QShortcut::activated, window, [row, currentPage, action] {
            const QString command = keyCommand(row, currentPage());
            if (!command.isEmpty())
                action(command)->trigger();
        });
    }
}
