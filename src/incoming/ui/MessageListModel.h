#pragma once
#include "incoming/MessageRows.h"
#include <QAbstractTableModel>
#include <QIcon>
#include <vector>

// The rows of a message list view: row i shows line i of its list ("From", "Subject", "Date"),
// with a check box and the paper clip. The view never sorts and owns no data.
class MessageListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MessageListModel(QObject* parent = nullptr);

    void setAttachmentIcon(const QIcon& icon) { m_clip = icon; }
    // Rebuilds every row by the row rule, all unticked. A date that cannot be read throws
    // QuilletError after the rows before it are in.
    void fill(const QStringList& lines);

    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    QList<int> checkedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<MessageRow> m_rows;
    std::vector<char> m_checked;
    QIcon m_clip;
};
