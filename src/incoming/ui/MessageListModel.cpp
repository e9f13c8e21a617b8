/*
 * Turns a list of messages into the rows of a three-column table that a view reads through the Qt
 * model calls. fill() replaces all rows within one model reset, and data() then answers from them.
 * The check marks are kept by the base class, which is told the new row count at the end of each
 * fill.
 */
#include "incoming/ui/MessageListModel.h"

MessageListModel::MessageListModel(QObject* parent) : CheckedRowsModel(parent) {}

void MessageListModel::fill(const MessageRecordList& messages)
{
    beginResetModel();
    // The destructor ends the reset even when MakeRows() throws part way. The check marks are then
    // cleared for just the rows that got in, so marks and rows agree.
    struct EndReset
    {
        MessageListModel* model;
        ~EndReset()
        {
            model->clearChecks(model->m_rows.size());
            model->endResetModel();
        }
    } end{this};
    MakeRows(messages, m_rows);
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessageRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? row.from : index.column() == 1 ? row.subject : row.time;
    case Qt::CheckStateRole:
        return checkState(index);
    case Qt::DecorationRole:
        if (index.column() == 0 && row.attachment)
            return m_clip;
        break;
    default:
        break;
    }
    return {};
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("From");
    case 1:
        return tr("Subject");
    case 2:
        return tr("Date");
    default:
        return {};
    }
}
