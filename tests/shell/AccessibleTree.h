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

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

// A screen reader ticks row 1 of a check list through the Toggle action of a cell of that row
// (the last column: any cell speaks for its row), then unticks it: the tick changes as a click on
// the box changes it, the cell reports it, and the highlighted row stays where it was.
inline void expectToggleTicksRow(QAbstractItemView* view)
{
    QAbstractItemModel* model = view->model();
    ASSERT_GE(model->rowCount(), 2);
    const QModelIndexList highlighted = view->selectionModel()->selectedRows();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), model->rowCount());
    QAccessibleInterface* cell = table->cellAt(1, model->columnCount() - 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(list->indexOfChild(cell) >= 0 ? list->child(list->indexOfChild(cell)) : nullptr, cell);
    EXPECT_TRUE(cell->state().checkable);
    ASSERT_NE(cell->actionInterface(), nullptr);
    ASSERT_TRUE(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    for (const Qt::CheckState expected : {Qt::Checked, Qt::Unchecked}) {
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), expected);
        EXPECT_EQ(bool(cell->state().checked), expected == Qt::Checked);
        EXPECT_EQ(view->selectionModel()->selectedRows(), highlighted) << "the toggle moved the highlight";
    }
    // The row the keys make current is the one the list reports as focused.
    view->setFocus();
    view->selectionModel()->setCurrentIndex(model->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (view->hasFocus()) {
        QAccessibleInterface* focused = list->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 0);
        EXPECT_TRUE(focused->state().focused);
    }
}
