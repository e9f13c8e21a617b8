#pragma once
// Reads a window as a screen reader does: every node of its accessibility tree, depth first.
#include <QAccessible>
#include <QList>

inline void walkAccessibleTree(QAccessibleInterface* node, QList<QAccessibleInterface*>& out, int depth = 0)
{
    if (!node || depth > 50)
        return;
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        walkAccessibleTree(node->child(i), out, depth + 1);
}
