#pragma once
#include "widgetkit/ListRows.h"
#include <QIcon>
#include <QStringList>

// Rows of texts, one column per caption, each with a check box and an optional picture in its
// first column; every cell's text is also its tooltip.
class CheckListModel : public CheckedRowsModel
{
    Q_OBJECT
public:
    explicit CheckListModel(const QStringList& captions, QObject* parent = nullptr);

    void setCaptions(const QStringList& captions);
    // Rebuilds every row, each unticked.
    void setRows(const QList<QStringList>& rows);
    void appendRow(const QString& caption, const QString& detail, bool checked);
    void appendRow(const QStringList& texts, bool checked, const QIcon& picture = {});
    QString text(int row, int column) const { return m_rows.value(row).value(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_captions;
    QList<QStringList> m_rows;
    QList<QIcon> m_pictures; // by row; empty while no row has one
};
