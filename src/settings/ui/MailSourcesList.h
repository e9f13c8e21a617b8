#pragma once
#include "settings/MailSourcesView.h"

#include <QIcon>
#include <functional>

class QLabel;
class QStandardItemModel;
class QTreeView;
class QWidget;

// The Mailing agents page's list (lvPOP3_List, one checkable row per source, row n for line n)
// and its two labels (lbPOP3_Out, lbPOP3_List), found on page by name.
class MailSourcesList : public MailSourcesView
{
public:
    MailSourcesList(QWidget* page, std::function<QIcon(int)> picture);

    void fill(const QList<SourceRow>& rows) override;
    int rowCount() const override;
    bool isChecked(int row) const override;
    int selectedRow() const override;
    void setOutgoingText(const QString& text) override;
    void setPrimaryText(const QString& text) override;
    void giveFocus() override;

    QTreeView* view() const { return m_view; }

private:
    QTreeView* m_view;
    QStandardItemModel* m_model;
    QLabel* m_outgoing;
    QLabel* m_primary;
    std::function<QIcon(int)> m_picture;
};
