#pragma once
#include "widgetkit/DialogFrame.h"

class CheckListModel;
class QLineEdit;
class QTreeView;
class UserDialogs;

// The e-mail entry dialog: an address and its associated name, each kept on one line and free
// of the field separator as it is typed or pasted. OK refuses an empty address.
class TformEmailEdit : public DialogFrame
{
    Q_OBJECT
public:
    TformEmailEdit(QWidget* parent, UserDialogs& dialogs);

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* nameField() const { return m_name; }

protected:
    bool acceptOk() override;
    void showEvent(QShowEvent* event) override;

private:
    UserDialogs& m_dialogs;
    QLineEdit* m_email;
    QLineEdit* m_name;
};

// The pick-list dialog: rows of an address and a name with check boxes, which the caller
// fills and reads; the dialog itself never changes the rows.
class TformEmailList : public DialogFrame
{
    Q_OBJECT
public:
    explicit TformEmailList(QWidget* parent);

    QTreeView* list() const { return m_list; }
    CheckListModel* rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeView* m_list;
    CheckListModel* m_rows;
};
