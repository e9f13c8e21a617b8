#include "widgetkit/DialogPlacement.h"

#include <QVariant>
#include <QWidget>

namespace {
// Set on a dialog once it has been placed: "the first time in a run" belongs to the dialog.
const char* const PlacedBefore = "quilletPlacedBefore";
} // namespace

void placeDialog(QWidget* dialog, const QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    const QRect frame = mainWindow->frameGeometry();
    if (dialog->property(PlacedBefore).toBool()) {
        dialog->move(frame.topLeft());
        return;
    }
    dialog->setProperty(PlacedBefore, true);
    dialog->adjustSize();
    QRect own = dialog->frameGeometry();
    own.moveCenter(frame.center());
    dialog->move(own.topLeft());
}
