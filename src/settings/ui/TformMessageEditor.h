#pragma once
#include "widgetkit/DialogFrame.h"

class QLineEdit;
class QPlainTextEdit;
class UserDialogs;
struct MessageDraft;

// The message editor of "Prepare message": a subject and a text; "Send" refuses an empty text.
class TformMessageEditor : public DialogFrame
{
    Q_OBJECT
public:
    TformMessageEditor(QWidget* parent, UserDialogs& dialogs);
    // Empties the fields and shows the editor modally; on "Send" draft holds what was typed.
    bool edit(MessageDraft& draft);

protected:
    bool acceptOk() override;

private:
    UserDialogs& m_dialogs;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
};
