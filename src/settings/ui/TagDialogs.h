#pragma once
#include "settings/ui/LinkLabel.h"
#include "widgetkit/DialogFrame.h"

#include <functional>

class CheckListModel;
class QLabel;
class QLineEdit;
class QTreeView;
class TagAccountSession;
class TagDialogSession;

// The anti-spam tag dialog: the tag field, the earlier tags with check boxes and the link that
// deletes the ticked ones. What OK and the link do is the session's (settings/TagController.h).
class TformChangePassword : public DialogFrame
{
    Q_OBJECT
public:
    explicit TformChangePassword(QWidget* mainWindow);
    QString run(TagDialogSession& session);

protected:
    bool acceptOk() override;

private:
    void fillHistory();
    void deleteTicked();

    TagDialogSession* m_session = nullptr;
    QLineEdit* m_tag;
    QTreeView* m_list;
    CheckListModel* m_model;
};

// The account identifier at the tag web service, asked before each posting.
class TformTagAccount : public DialogFrame
{
    Q_OBJECT
public:
    explicit TformTagAccount(QWidget* mainWindow);
    QString run(TagAccountSession& session);

protected:
    bool acceptOk() override;

private:
    TagAccountSession* m_session = nullptr;
    QLabel* m_text;
    QLineEdit* m_id;
};

// The small window shown while the tag web service is asked or messages are sent, with its
// Cancel button.
class TformTagServiceWait : public QDialog
{
    Q_OBJECT
public:
    explicit TformTagServiceWait(QWidget* mainWindow);
    void start(const QString& title, const QString& text, const std::function<void()>& cancel);
    void finish();

    // Escape and the window's own close ask Cancel; only finish() hides it.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancel();

    QLabel* m_text;
    std::function<void()> m_cancel;
};
