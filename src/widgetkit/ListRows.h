#pragma once
// What the list views of every screen share: "row n shows line n", a check box in the first
// column of each row whose tick lives only in the model, one highlighted row at a time.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

class QAbstractItemView;

class CheckedRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    bool isChecked(int row) const { return row >= 0 && row < int(m_checked.size()) && m_checked[row]; }
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    QList<int> checkedRows() const;
    QList<bool> ticks() const; // each row's tick, in row order

    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // The check state of a cell for data(); nothing for the other columns.
    QVariant checkState(const QModelIndex& index) const;
    // Every row unticked, for a model of rows rows (inside a reset).
    void clearChecks(qsizetype rows) { m_checked.assign(size_t(rows), 0); }
    void appendCheck(bool checked) { m_checked.push_back(checked); }

private:
    std::vector<char> m_checked;
};

// The highlighted row of a single-selection view, -1 for none.
int highlightedRow(const QAbstractItemView* view);
// Highlights row and makes it current; -1 (or a row past the end) clears both.
void highlightRow(QAbstractItemView* view, int row);
// The keys that move a list's current row: the arrows, the page keys, Home and End.
bool movesCurrentRow(int key);
// Makes the first Up or Down in view, while nothing is highlighted, land on its first row: on
// entry the view keeps a current row it does not draw, and a move from there skips that row.
void startAtFirstRow(QAbstractItemView* view);

// The lines between a list's cells, a frame in the links' blue while the list has the keyboard
// (with no row highlighted nothing else shows it), and the highlighted row painted in full: with a
// rule for the items the highlight needs its own, or its text is painted in the highlight's text
// colour on no highlight, and vanishes.
QString cellLinesStyle();

// Draws the first column's tick box as on an unhighlighted row, so that a tick on the highlighted
// row stays as clear as on any other (the style paints it in the highlight's pale text colour).
class TickDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
