/*
 * Keeps the ticks of a list's rows in the model and its highlight in the view's selection model,
 * so neither changes the other. A tick set by the user comes in through setData and ends in
 * setChecked, which, like setAllChecked, tells the views by dataChanged. The first arrow key in a
 * list without a highlight goes through highlightRow, as calls from code do. The delegate paints
 * over what the style has drawn.
 */
#include "widgetkit/ListRows.h"
#include "widgetkit/Palette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>

void CheckedRowsModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= int(m_checked.size()))
        return;
    m_checked[row] = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void CheckedRowsModel::setAllChecked(bool checked)
{
    // With no rows the last index below would be row -1, which is invalid.
    if (m_checked.empty())
        return;
    std::fill(m_checked.begin(), m_checked.end(), checked);
    emit dataChanged(index(0, 0), index(int(m_checked.size()) - 1, 0), {Qt::CheckStateRole});
}

QList<bool> CheckedRowsModel::ticks() const
{
    QList<bool> ticks;
    // Counts by rowCount(), so a row without a stored tick still gets an entry, false.
    for (int row = 0; row < rowCount(); ++row)
        ticks.append(isChecked(row));
    return ticks;
}

QList<int> CheckedRowsModel::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < int(m_checked.size()); ++row)
        if (m_checked[row])
            rows.append(row);
    return rows;
}

QVariant CheckedRowsModel::checkState(const QModelIndex& index) const
{
    // An invalid index has column -1 and so leaves here too, before its row is used.
    if (index.column() != 0 || index.row() >= int(m_checked.size()))
        return {};
    return m_checked[index.row()] ? Qt::Checked : Qt::Unchecked;
}

bool CheckedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || !index.isValid())
        return false;
    // Anything but Checked, a partial state included, unticks the row.
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags CheckedRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QString cellLinesStyle()
{
    return QStringLiteral(
               "QTreeView { gridline-color: %1; } "
               "QTreeView:focus { border: 2px solid %3; } "
               "QTreeView::item { border-right: 1px solid %2; border-bottom: 1px solid %2; }"
               " QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }")
        .arg(Palette::GridLine, Palette::CellLine, Palette::Link);
}

int highlightedRow(const QAbstractItemView* view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void highlightRow(QAbstractItemView* view, int row)
{
    QItemSelectionModel* selection = view->selectionModel();
    if (row < 0 || row >= view->model()->rowCount()) {
        selection->clearSelection();
        // Clearing the selection leaves the current index in place, so it is reset separately;
        // NoUpdate keeps this from selecting anything.
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex cell = view->model()->index(row, 0);
    selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(cell);
}

namespace {

class FirstRowFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        // The keypad modifier is masked out because arrow keys may carry it; with Shift, Ctrl or
        // Alt held the key goes to the view as usual.
        if (!view || (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (view->selectionModel()->hasSelection() || view->model()->rowCount() == 0)
            return false;
        highlightRow(view, 0);
        // Consumes the key: if the view also handled it, Down would go on from row 0 to row 1.
        return true;
    }
};

} // namespace

void startAtFirstRow(QAbstractItemView* view)
{
    // The view owns the filter, which therefore lives as long as the view. Call this once per
    // view.
    view->installEventFilter(new FirstRowFilter(view));
}

bool movesCurrentRow(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void TickDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The style paints the whole cell first; the tick box is then drawn again on top, and only for
    // a selected cell that has one.
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if (!(item.features & QStyleOptionViewItem::HasCheckIndicator) || !(item.state & QStyle::State_Selected))
        return;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionViewItem tick(item);
    tick.state &= ~QStyle::State_Selected;
    // The old tick state is cleared before one is set, so that On and Off never stand together; a
    // partial state is drawn as Off.
    tick.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    tick.state |= item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    tick.palette = widget ? widget->palette() : QApplication::palette();
    // Measured from the unchanged item, so that the new box covers the one already painted.
    tick.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, widget);
}
