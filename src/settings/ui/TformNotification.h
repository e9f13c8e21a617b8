#pragma once
#include "widgetkit/DialogFrame.h"

class QLineEdit;
class CheckListModel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTreeView;
class UserDialogs;
struct NotificationDraft;

// The notification dialog of "Send tag by e-mail": the text and subject on one page, the
// secure list with check boxes on the other, chosen by a flat tab strip.
class TformNotification : public DialogFrame
{
    Q_OBJECT
public:
    TformNotification(QWidget* parent, UserDialogs& dialogs);
    // Fills the dialog from draft, shows page 0 and runs it modally; on "Send" draft holds the
    // text, the subject and the ticks as the user left them.
    bool edit(NotificationDraft& draft);

    void showPage(int page);
    void setAllTicked(bool ticked);

    // The dialog's own size, 455 x 449, also when it is first placed.
    QSize sizeHint() const override { return {455, 449}; }

protected:
    bool acceptOk() override;

private:
    NotificationDraft currentDraft() const;

    UserDialogs& m_dialogs;
    QString m_tag;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QTreeView* m_list;
    CheckListModel* m_rows;
    QMenu* m_popup;
};
