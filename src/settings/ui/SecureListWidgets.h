#pragma once
#include "settings/SecureListView.h"
#include "settings/ui/CheckListModel.h"

class QTreeView;

// Puts a new two-column check list on view: "row n shows line n", columns 250 pixels and the
// rest, one row highlighted at a time, never sorted.
CheckListModel* setCheckList(QTreeView* view, const QStringList& captions);

// The list of the "Secure list" screen over its tree view.
class TreeSecureList : public SecureListView
{
public:
    explicit TreeSecureList(QTreeView* view);

    QTreeView* view() const { return m_view; }
    CheckListModel* model() const { return m_model; }

    void fill(const QStringList& lines) override;
    QList<int> checkedRows() const override { return m_model->checkedRows(); }
    void setAllChecked(bool checked) override { m_model->setAllChecked(checked); }
    int selectedRow() const override;
    void selectRow(int row) override;
    void giveFocus() override;

private:
    QTreeView* m_view;
    CheckListModel* m_model;
};
