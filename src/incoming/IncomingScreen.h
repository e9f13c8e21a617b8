#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The four message screens: the three categories and the mail on hold.
enum class ViewKind { Clean, Listed, Spam, Hold };

// A message list view: row i shows line i of its list, each row with a check box.
class MessageListView
{
public:
    virtual ~MessageListView() = default;
    // Rebuilds every row from lines by the row rule; every row starts unticked. A line whose
    // date cannot be read throws QuilletError, after the rows before it are shown.
    virtual void fill(const QStringList& lines) = 0;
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

// What the incoming commands change on the main window besides dialogs.
class IncomingScreen
{
public:
    virtual ~IncomingScreen() = default;
    virtual void showPanels(const QString& screenName) = 0;
    virtual void showPage(int index) = 0;
    virtual void setModeTitle(const QString& title) = 0;
    virtual void setTopBarVisible(bool visible) = 0;
    virtual void setBottomBarVisible(bool visible) = 0;
    // Shows exactly these of the mode-dependent menus and hides the others.
    virtual void showMenus(const QStringList& menuNames) = 0;
    virtual void setActionCaption(const QString& actionName, const QString& caption) = 0;
    // Keeps the main window's commands from running while a mail operation waits.
    virtual void holdCommands(bool held) = 0;
    virtual MessageListView& list(ViewKind kind) = 0;
    virtual MessagePage& page(ViewKind kind) = 0;
};

// Holds the main window's commands for as long as it lives.
class CommandHold
{
public:
    explicit CommandHold(IncomingScreen& screen) : m_screen(screen) { m_screen.holdCommands(true); }
    ~CommandHold() { m_screen.holdCommands(false); }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

private:
    IncomingScreen& m_screen;
};
