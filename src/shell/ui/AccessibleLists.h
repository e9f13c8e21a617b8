#pragma once
// How assistive tools read the program's check lists and tab strips.
class QAccessibleInterface;
class QTabBar;
class QTreeView;

// A check list as a table of rows: a cell reports the tick of its row (checkable, checked) and
// its Toggle action ticks or unticks the row as a click on its box does, where Qt's own would
// only highlight it. Children are numbered as the view numbers them in its focus events: the
// column captions first while they are shown, then row by row.
QAccessibleInterface* checkListAccessible(QTreeView* view);

// A tab strip whose tabs report which one is selected (Qt's report only the focus).
QAccessibleInterface* tabStripAccessible(QTabBar* tabs);
