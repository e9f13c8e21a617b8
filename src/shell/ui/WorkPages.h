#pragma once
#include <QList>
#include <functional>

class QAction;
class QWidget;
class QTreeView;

// The twelve pages of the work area, in index order, with their controls named as the screens
// name them. The views get placeholder models that carry the column captions; the headings of
// the home page run the commands command() names.
using CommandLookup = std::function<QAction*(const QString& objectName)>;
QList<QWidget*> buildWorkPages(QWidget* parent, const CommandLookup& command);

// Column captions and widths of a message list ("From" 200, "Subject" the rest, "Date" 80).
void setMessageColumns(QTreeView* view);
