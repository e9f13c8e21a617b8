#pragma once
#include "incoming/MessageRows.h"
#include "widgetkit/ListRows.h"
#include <QIcon>

// The rows of a message list view: row i shows message i of its list ("From", "Subject", "Date"),
// with a check box and the paper clip. The view never sorts and owns no data.
class MessageListModel : public CheckedRowsModel
{
    Q_OBJECT
public:
    explicit MessageListModel(QObject* parent = nullptr);

    void setAttachmentIcon(const QIcon& icon) { m_clip = icon; }
    // Rebuilds every row by the row rule, all unticked. A date that cannot be read throws
    // QuilletError after the rows before it are in.
    void fill(const MessageRecordList& messages);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<MessageRow> m_rows;
    QIcon m_clip;
};
