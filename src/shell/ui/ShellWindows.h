#pragma once
#include "widgetkit/DialogFrame.h"

#include <QWidget>

class QTextBrowser;

// The splash window shown while the program starts; it takes no input.
class TformSplash : public QWidget
{
    Q_OBJECT
public:
    TformSplash();
};

// The loading window around a long operation: its title is the message. Its close box only
// hides it; the operation goes on.
class TformLoading : public QWidget
{
    Q_OBJECT
public:
    explicit TformLoading(QWidget* mainWindow);
    // Shows the window with this title at the main window's top-left corner, not modal.
    void showMessage(const QString& title);
};

// The about window: borderless, closed by its "OK" button or its close picture. Centred over
// the main window the first time, then where the user left it.
class TformAbout : public DialogFrame
{
    Q_OBJECT
public:
    explicit TformAbout(QWidget* mainWindow);

protected:
    void place() override;
};

// The in-app help viewer: the help pages, opened at a topic's anchor.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    HelpWindow();
    void openTopic(const QString& file, const QString& topicId);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
