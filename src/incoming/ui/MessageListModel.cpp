#include "incoming/ui/MessageListModel.h"

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {}

void MessageListModel::fill(const QStringList& lines)
{
    beginResetModel();
    struct EndReset {
        MessageListModel* model;
        ~EndReset()
        {
            model->m_checked.assign(model->m_rows.size(), 0);
            model->endResetModel();
        }
    } end{this};
    MakeRows(lines, m_rows);
}

bool MessageListModel::isChecked(int row) const
{
    return row >= 0 && row < int(m_checked.size()) && m_checked[row];
}

void MessageListModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= int(m_checked.size()))
        return;
    m_checked[row] = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void MessageListModel::setAllChecked(bool checked)
{
    if (m_checked.empty())
        return;
    std::fill(m_checked.begin(), m_checked.end(), checked);
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

QList<int> MessageListModel::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < int(m_checked.size()); ++row)
        if (m_checked[row])
            rows.append(row);
    return rows;
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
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
        if (index.column() == 0)
            return m_checked[index.row()] ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::DecorationRole:
        if (index.column() == 0 && row.attachment)
            return m_clip;
        break;
    default:
        break;
    }
    return {};
}

bool MessageListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || !index.isValid())
        return false;
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return tr("From");
    case 1: return tr("Subject");
    case 2: return tr("Date");
    default: return {};
    }
}
