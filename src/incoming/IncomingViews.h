#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include "records/MessageRecord.h"

// The four message screens: the three categories and the mail on hold.
enum class ViewKind { Clean, Listed, Spam, Hold };

// A message list view: row i shows message i of its list, each row with a check box.
class MessageListView
{
public:
    virtual ~MessageListView() = default;
    // Rebuilds every row from messages by the row rule; every row starts unticked. A message
    // whose date cannot be read throws QuilletError, after the rows before it are shown.
    virtual void fill(const MessageRecordList& messages) = 0;
    virtual int rowCount() const = 0;
    virtual bool isChecked(int row) const = 0;
    virtual void setChecked(int row, bool checked) = 0;
    virtual void setAllChecked(bool checked) = 0;
    virtual QList<int> checkedRows() const = 0;
    // The highlighted row, -1 for none; selecting -1 clears the highlight.
    virtual int selectedRow() const = 0;
    virtual void selectRow(int row) = 0;
    virtual void giveFocus() = 0;
};

// The content page of a message screen: From, Subject, the body and "select this message".
class MessagePage
{
public:
    virtual ~MessagePage() = default;
    virtual void show(const QString& from, const QString& subject, const QString& body) = 0;
    virtual bool isChecked() const = 0;
    virtual void setChecked(bool checked) = 0;
};

// The message views of the four screens; the rest of the window is the Screen (screens/Screen.h).
class IncomingViews
{
public:
    virtual ~IncomingViews() = default;
    virtual MessageListView& list(ViewKind kind) = 0;
    virtual MessagePage& page(ViewKind kind) = 0;
};
