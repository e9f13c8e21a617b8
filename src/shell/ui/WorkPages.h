#pragma once
#include <QList>

class QWidget;
class QTreeView;

// The twelve pages of the work area, in index order, with their controls named as the screens
// name them. The views get placeholder models that carry the column captions.
QList<QWidget*> buildWorkPages(QWidget* parent);

// Column captions and widths of a message list ("From" 200, "Subject" the rest, "Date" 80).
void setMessageColumns(QTreeView* view);
