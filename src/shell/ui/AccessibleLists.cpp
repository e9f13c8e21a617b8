/*
 * Presents check lists and tab strips to screen readers through Qt's accessibility interfaces,
 * with one object for each cell or tab asked for. The list and strip objects make these children
 * through a cache that registers them with Qt and returns the same object for the same child
 * number. A child holds a guarded pointer to its widget and its position, and reads text, state
 * and geometry afresh on each query. Since the widget's content can change under it, a child
 * checks that its position still exists before it answers.
 */
#include "shell/ui/AccessibleLists.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTabBar>
#include <QTreeView>

namespace {

// Children made on demand and kept, one id per child number, until the parent goes.
class ChildCache
{
public:
    // The children have no QObject whose end would remove them, so Qt's registry would keep them
    // after the parent unless they are deleted by id here.
    ~ChildCache() { clear(); }

    template <typename Make>
    QAccessibleInterface* get(int number, Make make) const
    {
        // A number not seen yet gives id 0, which is no valid id. An id Qt no longer knows gives
        // null; in both cases a new child is made and its id stored.
        if (const auto id = m_ids.value(number))
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
                return known;
        QAccessibleInterface* made = make();
        m_ids.insert(number, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void clear()
    {
        // This deletes the child objects themselves, so a pointer obtained from get() must not be
        // used after a clear.
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
        m_ids.clear();
    }

private:
    // Mutable because the parents hand out children from const methods, and the first request for
    // a number has to store its id.
    mutable QHash<int, QAccessible::Id> m_ids;
};

QRect globalRect(const QWidget* widget, const QRect& local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// ---- Check lists

class ListAccessible;

// One cell of a check list; row -1 is the column captions.
class ListCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface
{
public:
    // The position is fixed for the life of the cell. If the list is sorted or refilled in place,
    // the cell speaks for whatever stands there now.
    ListCellAccessible(QTreeView* view, int row, int column) : m_view(view), m_row(row), m_column(column) {}

    bool isValid() const override
    {
        if (!m_view || !m_view->model())
            return false;
        const QAbstractItemModel* model = m_view->model();
        // Row -1 passes this test even when the model has no rows, so the captions of an empty
        // list can still be read.
        return m_column < model->columnCount() && m_row < model->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QAbstractItemModel* model = m_view->model();
        // A caption answers only to its name. It must be handled before index() is called, since
        // row -1 gives no valid model index.
        if (m_row < 0)
            return t == QAccessible::Name ? model->headerData(m_column, Qt::Horizontal).toString() : QString();
        const QModelIndex cell = index();
        switch (t) {
        case QAccessible::Name: {
            // The model can supply a spoken text that differs from what is drawn, for instance
            // where a cell shows a symbol; without one the displayed text is read.
            const QString spoken = cell.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? cell.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Description:
            return cell.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row < 0) {
            const QHeaderView* header = m_view->header();
            // The section position allows for horizontal scrolling and moved columns, so the
            // rectangle follows the caption as it is seen.
            return globalRect(header, QRect(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column),
                                            header->height()));
        }
        // visualRect is relative to the viewport, not to the view, whose frame and header would
        // shift the result.
        return globalRect(m_view->viewport(), m_view->visualRect(index()));
    }

    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (m_row < 0)
            return s;
        const QModelIndex cell = index();
        const Qt::ItemFlags flags = cell.flags();
        s.selectable = s.focusable = bool(flags & Qt::ItemIsSelectable);
        s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(cell);
        // The current cell counts as focused only while the list itself has the keyboard focus,
        // which matches focusChild() of the list.
        s.focused = m_view->hasFocus() && m_view->currentIndex() == cell;
        s.disabled = !m_view->isEnabled() || !(flags & Qt::ItemIsEnabled);
        // A cell scrolled wholly out of the viewport is reported as invisible, though it still
        // exists and can be asked for its text.
        s.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(cell));
        // Every cell speaks for the tick of its row: a reader moving along the row hears it.
        s.checkable = tickable();
        // The box is in column 0 whichever column this cell is in. A partly checked box does not
        // count as checked.
        s.checked = s.checkable && tickCell().data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Each interface is a separate base class with its own address inside the object, so the
        // cast must be made before the pointer becomes void*. Returning plain this would point
        // callers at the wrong base.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        // Validity is tested first because tickable() goes through the view and its model.
        // Captions and rows without a user-checkable box offer no action.
        return isValid() && m_row >= 0 && tickable() ? QStringList{toggleAction()} : QStringList{};
    }

    QString localizedActionDescription(const QString& name) const override
    {
        return name == toggleAction() ? QObject::tr("Ticks or unticks this row") : QString();
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

    void doAction(const QString& name) override
    {
        // A request can come from outside at any time, so everything is tested again here,
        // whatever actionNames() said before. A disabled list or cell ignores it.
        if (name != toggleAction() || !isValid() || m_row < 0 || !tickable() || state().disabled)
            return;
        const QModelIndex tick = tickCell();
        const bool ticked = tick.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        // Copied to locals because the cell may be deleted inside setData.
        QTreeView* view = m_view;
        const int row = m_row, column = m_column;
        // The same change as a click on the row's box, so whatever follows a click follows. That
        // may refill the list, and a refill drops this cell: nothing of it is used after.
        view->model()->setData(tick, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        // The cell is looked up anew by its place. If the refill left fewer rows, cellAt() returns
        // null and no event is sent.
        if (QAccessibleInterface* cell = list ? list->tableInterface()->cellAt(row, column) : nullptr) {
            QAccessible::State changed;
            // In a change event a set bit means that this state changed, not that it is now on;
            // the reader asks the cell for the new value.
            changed.checked = true;
            QAccessibleStateChangeEvent event(cell, changed);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    QModelIndex index() const { return m_view->model()->index(m_row, m_column); }
    QModelIndex tickCell() const { return m_view->model()->index(m_row, 0); }
    bool tickable() const { return tickCell().flags() & Qt::ItemIsUserCheckable; }

    // Becomes null when the view is destroyed, so a cell a reader still holds turns invalid
    // instead of reaching a deleted widget.
    QPointer<QTreeView> m_view;
    int m_row;
    int m_column;
};

// Shows the top-level rows of a tree view as a flat table. Children are numbered row by row from
// the left, with the captions first while the header is shown. child() and indexOfChild() must
// stay exact inverses, or readers lose their place.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ListAccessible(QTreeView* view) : QAccessibleWidget(view, QAccessible::Table) {}

    // The cast holds because the constructor accepts only a QTreeView.
    QTreeView* view() const { return static_cast<QTreeView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return (rowCount() + captionRows()) * columnCount(); }

    QAccessibleInterface* child(int number) const override
    {
        const int columns = columnCount();
        // Zero columns are turned away here, before the division below.
        if (number < 0 || columns == 0 || number >= childCount())
            return nullptr;
        // With three columns and captions shown, number 7 is row 7 / 3 - 1 = 1, column 7 % 3 = 1.
        // With captions hidden the same number is row 2. Numbers 0 to 2 give row -1 when captions
        // are shown, which makes a caption cell.
        const int row = number / columns - captionRows();
        const int column = number % columns;
        return m_cells.get(number, [&] { return new ListCellAccessible(view(), row, column); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast is needed because tableCellInterface() is not const; nothing is changed. A
        // child that is no table cell, or one of another table, gets -1.
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell || cell->table() != this)
            return -1;
        // Undoes the arithmetic of child(): row 1, column 1 of three columns with captions gives
        // (1 + 1) * 3 + 1 = 7.
        return (cell->rowIndex() + captionRows()) * columnCount() + cell->columnIndex();
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // Without keyboard focus or a current cell there is no focused child, and null says so.
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return cellAt(current.row(), current.column());
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = view()->indexAt(inViewport);
        if (at.isValid())
            return cellAt(at.row(), at.column());
        const QHeaderView* header = view()->header();
        if (captionRows() && header->rect().contains(header->mapFromGlobal(QPoint(x, y))))
            return child(header->logicalIndexAt(header->mapFromGlobal(QPoint(x, y))));
        return nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Rows here are data rows counted from 0, without the captions; row -1 is refused, so a
        // caption is reached through child() only.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return child((row + captionRows()) * columnCount() + column);
    }
    // Selection is counted in whole rows: two selected rows of a list with three columns make six
    // cells.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                cells.append(cellAt(row, column));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    // A view without a model has no rows and no columns, so child() and cellAt() return null
    // before they touch it.
    int columnCount() const override { return view()->model() ? view()->model()->columnCount() : 0; }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // selectedRows() gives an index only for rows selected in all their columns, so a partly
        // selected row is not listed.
        if (QItemSelectionModel* selection = view()->selectionModel())
            for (const QModelIndex& row : selection->selectedRows())
                rows.append(row.row());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        QItemSelectionModel* selection = view()->selectionModel();
        return selection && selection->isRowSelected(row, view()->rootIndex());
    }
    // Selecting a row highlights it and makes it current, as the arrow keys do.
    bool selectRow(int row) override
    {
        // False tells the reader that nothing was done: the row does not exist, or the list is
        // disabled or has no selection model.
        if (row < 0 || row >= rowCount() || !view()->isEnabled() || !view()->selectionModel())
            return false;
        // Whatever was selected before is replaced, so one row is selected afterwards.
        view()->selectionModel()->setCurrentIndex(view()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        if (!isRowSelected(row) || !view()->isEnabled())
            return false;
        // The current index is not touched, so focusChild() goes on giving the same cell.
        view()->selectionModel()->clearSelection();
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // A cell stands for a place (row, column), so a change of data keeps it; rows or columns
    // that come or go renumber the places, and the cells made so far are dropped.
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            m_cells.clear();
    }

private:
    // The view numbers its cells past the caption row only while the captions are shown.
    int captionRows() const { return view()->header()->isHidden() ? 0 : 1; }

    ChildCache m_cells;
};

QList<QAccessibleInterface*> ListCellAccessible::columnHeaderCells() const
{
    if (!isValid() || m_view->header()->isHidden())
        return {};
    // A caption's child number equals its column while the header is shown; the hidden case has
    // been turned away above, as child(m_column) would then be a cell of the first row.
    if (QAccessibleInterface* list = parent())
        return {list->child(m_column)};
    return {};
}

// ---- Tab strips

class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Stands for a place on the strip, not for a certain page: when tabs are moved or removed,
    // number 2 speaks for whichever tab is third now.
    TabAccessible(QTabBar* tabs, int number) : m_tabs(tabs), m_number(number) {}

    // If tabs are removed, the objects past the end stay in the cache but turn invalid; they work
    // again once the strip has that many tabs.
    bool isValid() const override { return m_tabs && m_number < m_tabs->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_tabs ? m_tabs->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_tabs); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        // The ampersand marks the mnemonic letter and is not meant to be read: "&Inbox" is spoken
        // as "Inbox".
        if (t == QAccessible::Name)
            return m_tabs->tabText(m_number).remove(QLatin1Char('&'));
        if (t == QAccessible::Description)
            return m_tabs->tabToolTip(m_number);
        return {};
    }

    QRect rect() const override { return isValid() ? globalRect(m_tabs, m_tabs->tabRect(m_number)) : QRect(); }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_tabs->currentIndex() == m_number;
        s.focusable = m_tabs->focusPolicy() != Qt::NoFocus;
        // The strip has the focus as a whole, so the selected tab stands for it.
        s.focused = s.selected && m_tabs->hasFocus();
        // Either a disabled strip or a disabled tab is enough, and doAction() relies on this to
        // refuse the press.
        s.disabled = !m_tabs->isEnabled() || !m_tabs->isTabEnabled(m_number);
        s.invisible = !m_tabs->isVisible() || !m_tabs->isTabVisible(m_number);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // Changing the current index emits the strip's currentChanged signal, so the page follows
        // as it does after a click. Pressing the tab already selected changes nothing.
        if (name == pressAction() && isValid() && !state().disabled)
            m_tabs->setCurrentIndex(m_number);
    }

private:
    QPointer<QTabBar> m_tabs;
    int m_number;
};

// The tabs are the children, numbered as the strip numbers them in its focus and selection events.
class TabStripAccessible : public QAccessibleWidget
{
public:
    explicit TabStripAccessible(QTabBar* tabs) : QAccessibleWidget(tabs, QAccessible::PageTabList) {}

    QTabBar* tabs() const { return static_cast<QTabBar*>(widget()); }

    // Without a name of its own, the strip is named by its selected tab, as Qt names it.
    QString text(QAccessible::Text t) const override
    {
        // On a strip without tabs the current index is -1, and the name comes out empty.
        if (t == QAccessible::Name && tabs()->accessibleName().isEmpty())
            return tabs()->tabText(tabs()->currentIndex()).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return tabs()->count(); }
    QAccessibleInterface* child(int number) const override
    {
        // Callers below rely on this test: an empty strip has current index -1, and tabAt() gives
        // -1 where there is no tab. Both end as null.
        if (number < 0 || number >= childCount())
            return nullptr;
        return m_tabs.get(number, [&] { return new TabAccessible(tabs(), number); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return tabs()->hasFocus() ? child(tabs()->currentIndex()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // tabAt() expects coordinates of the strip, while readers ask in screen coordinates.
        return child(tabs()->tabAt(tabs()->mapFromGlobal(QPoint(x, y))));
    }

private:
    ChildCache m_tabs;
};

} // namespace

// Each call makes a new object with an empty cache of its own; the cells are made when a reader
// first asks for them.
QAccessibleInterface* checkListAccessible(QTreeView* view)
{
    return new ListAccessible(view);
}

QAccessibleInterface* tabStripAccessible(QTabBar* tabs)
{
    return new TabStripAccessible(tabs);
}
