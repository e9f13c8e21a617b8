/*
 * Keeps texts, ticks and pictures as parallel lists indexed by row, the ticks being held by the
 * base class. setRows() replaces them all inside one model reset, and appendRow() extends them
 * inside one row insertion, so views never see the lists out of step.
 */
#include "settings/ui/CheckListModel.h"

CheckListModel::CheckListModel(const QStringList& captions, QObject* parent)
    : CheckedRowsModel(parent), m_captions(captions)
{
}

void CheckListModel::setCaptions(const QStringList& captions)
{
    // Only the header texts are announced, so the new list must have as many captions as the old:
    // columnCount() follows it and no column change is signalled.
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void CheckListModel::setRows(const QList<QStringList>& rows)
{
    beginResetModel();
    m_rows = rows;
    m_pictures.clear();
    clearChecks(rows.size());
    endResetModel();
}

void CheckListModel::appendRow(const QString& caption, const QString& detail, bool checked)
{
    appendRow(QStringList{caption, detail}, checked);
}

void CheckListModel::appendRow(const QStringList& texts, bool checked, const QIcon& picture)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.append(texts);
    if (!picture.isNull() || !m_pictures.isEmpty()) {
        // Fills the gap with null icons: if row 3 brings the first picture, rows 0 to 2 get empty
        // entries and the picture lands at index 3.
        m_pictures.resize(row);
        m_pictures.append(picture);
    }
    appendCheck(checked);
    endInsertRows();
}

int CheckListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CheckListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // value() gives an empty text where a row has fewer texts than there are columns.
        return m_rows[index.row()].value(index.column());
    case Qt::CheckStateRole:
        return checkState(index);
    case Qt::DecorationRole:
        if (index.column() == 0 && index.row() < m_pictures.size() && !m_pictures[index.row()].isNull())
            return m_pictures[index.row()];
        break;
    default:
        break;
    }
    return {};
}

QVariant CheckListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_captions.value(section);
    return {};
}
