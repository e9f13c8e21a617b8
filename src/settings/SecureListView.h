#pragma once
#include <QList>
#include <QStringList>

// The list of the "Secure list" screen: row n shows line n of the secure list (the address and
// the name), each row with a check box that lives only in the view.
class SecureListView
{
public:
    virtual ~SecureListView() = default;
    // Rebuilds every row from lines; every row starts unticked and none is highlighted.
    virtual void fill(const QStringList& lines) = 0;
    virtual QList<int> checkedRows() const = 0;
    virtual void setAllChecked(bool checked) = 0;
    // The highlighted row, -1 for none; selecting -1 clears the highlight.
    virtual int selectedRow() const = 0;
    virtual void selectRow(int row) = 0;
    virtual void giveFocus() = 0;
};
