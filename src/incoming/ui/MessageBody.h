#pragma once
#include <QString>
#include <QWidget>

#include <functional>

class HtmlMessageView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QUrl;

// The body of a message page. The source box shows the body exactly as it is; a body written
// in HTML is shown formatted beside it, with one line saying what was left out and a switch
// back to the source. Controls: <base>_Text (the source), <base>_Html, <base>_Notice,
// <base>_LeftOut (the button) and <base>_LeftOutList, <base>_Switch.
class MessageBody : public QWidget
{
    Q_OBJECT
public:
    // A larger HTML body is shown as its source only: laying it out would hold the window.
    static constexpr qsizetype FormatLimit = 512 * 1024;

    // sourceName: the source box's name, "<base>_Text".
    MessageBody(QWidget* parent, const QString& sourceName);

    QPlainTextEdit* source() const { return m_source; }
    HtmlMessageView* formatted() const { return m_formatted; }

    // Shows body formatted when it is HTML; the caller fills the source box.
    void present(const QString& body);
    bool isFormatted() const;
    // The switch: the source or the formatted message, kept for the next messages too.
    void showSource(bool source);
    // Where the links the user chooses go; the body opens none itself.
    void onLink(std::function<void(const QUrl&, const QString&)> chosen) { m_chosen = std::move(chosen); }

private:
    void setNotice();
    void showLeftOut(bool shown);

    QPlainTextEdit* m_source;
    HtmlMessageView* m_formatted;
    QStackedWidget* m_stack;
    QWidget* m_bar;
    QLabel* m_notice;
    QPushButton* m_leftOutButton;
    QPlainTextEdit* m_leftOutList;
    QPushButton* m_switch;
    QString m_noticeText;
    bool m_html = false;
    bool m_sourceWanted = false;
    std::function<void(const QUrl&, const QString&)> m_chosen;
};

// Whether a body reads as HTML rather than as plain text.
bool looksLikeHtml(const QString& body);
