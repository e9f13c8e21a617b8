#pragma once
#include "incoming/IncomingViews.h"
#include "incoming/ui/MessageListModel.h"

#include <QString>
#include <QTimer>

class MessageBody;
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

    void fill(const MessageRecordList& messages) override;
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
    // The text widget takes seconds to lay out a body of many megabytes: a body longer than
    // this is shown a part at a time, the first at once, the rest as the event loop turns.
    static constexpr qsizetype BodyPart = 256 * 1024;

    WidgetMessagePage(QWidget* page, const QString& fromBox, const QString& subjectBox, const QString& bodyBox,
                      const QString& checkBox);

    void show(const QString& from, const QString& subject, const QString& body) override;
    bool isChecked() const override;
    void setChecked(bool checked) override;
    // Parts of a large body are still to come.
    bool filling() const { return m_nextPart.isActive(); }
    // The body's source box with its formatted view, when the page has one.
    MessageBody* body() const { return m_area; }

private:
    void showNextPart();

    QLineEdit* m_from;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    MessageBody* m_area = nullptr;
    QCheckBox* m_check;
    QTimer m_nextPart;
    QString m_rest; // the body being shown, from m_restAt on still to come
    qsizetype m_restAt = 0;
};

// Column widths of a message list: "From" 200, "Subject" the rest, "Date" 80.
void setMessageListColumns(QTreeView* view);
