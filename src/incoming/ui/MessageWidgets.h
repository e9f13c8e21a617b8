#pragma once
#include "incoming/IncomingViews.h"
#include "incoming/ui/MessageListModel.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeView;
class QWidget;

// A message list view as the incoming commands see it: a tree view over a MessageListModel.
class TreeMessageList : public MessageListView
{
public:
    // Puts a new model on view (the view keeps its place, look and column widths).
    TreeMessageList(QTreeView* view, const QIcon& attachmentIcon);

    QTreeView* view() const { return m_view; }
    MessageListModel* model() const { return m_model; }

    void fill(const QStringList& lines) override;
    int rowCount() const override;
    bool isChecked(int row) const override;
    void setChecked(int row, bool checked) override;
    void setAllChecked(bool checked) override;
    QList<int> checkedRows() const override;
    int selectedRow() const override;
    void selectRow(int row) override;
    void giveFocus() override;

private:
    QTreeView* m_view;
    MessageListModel* m_model;
};

// A content page found by its controls' names inside page.
class WidgetMessagePage : public MessagePage
{
public:
    WidgetMessagePage(QWidget* page, const QString& fromBox, const QString& subjectBox,
                      const QString& bodyBox, const QString& checkBox);

    void show(const QString& from, const QString& subject, const QString& body) override;
    bool isChecked() const override;
    void setChecked(bool checked) override;

private:
    QLineEdit* m_from;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QCheckBox* m_check;
};

// Column widths of a message list: "From" 200, "Subject" the rest, "Date" 80.
void setMessageListColumns(QTreeView* view);
