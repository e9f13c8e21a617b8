#include "widgetkit/DialogPlacement.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

// Set on a dialog once it has been placed: "the first time in a run" belongs to the dialog.
const char* const PlacedBefore = "quilletPlacedBefore";

// Centres the dialog over the main window the first time; false on every later time.
bool centreFirstTime(QWidget* dialog, const QWidget* mainWindow)
{
    if (dialog->property(PlacedBefore).toBool())
        return false;
    dialog->setProperty(PlacedBefore, true);
    dialog->adjustSize();
    QRect own = dialog->frameGeometry();
    own.moveCenter(mainWindow->frameGeometry().center());
    dialog->move(own.topLeft());
    return true;
}

} // namespace

void placeDialog(QWidget* dialog, const QWidget* mainWindow)
{
    if (mainWindow && !centreFirstTime(dialog, mainWindow))
        dialog->move(mainWindow->frameGeometry().topLeft());
}

void placeWhereLeft(QWidget* dialog, const QWidget* mainWindow)
{
    if (!mainWindow || centreFirstTime(dialog, mainWindow))
        return;
    const QRect area = dialog->screen()->availableGeometry();
    const QSize size = dialog->frameGeometry().size();
    dialog->move(std::clamp(dialog->x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
                 std::clamp(dialog->y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
}
