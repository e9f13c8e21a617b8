/*
 * Takes a subject and a text from the user in a modal dialog and copies them into the caller's
 * draft only when the run ends with the OK answer.
 */
#include "settings/ui/TformMessageEditor.h"
#include "screens/UserDialogs.h"
#include "settings/ContactMessageController.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TformMessageEditor::TformMessageEditor(QWidget* parent, UserDialogs& dialogs)
    : DialogFrame(parent, QStringLiteral("TformMessageEditor"), tr("MESSAGE EDITOR"), tr("Send")), m_dialogs(dialogs)
{
    m_subject = addLineField(body(), QStringLiteral("txtMessage_Subject"), tr("  Subject :"));
    m_text = addTextField(body(), QStringLiteral("txtMessage_Text"), tr("Text :"));
    setFixedSize(449, 377);
}

bool TformMessageEditor::edit(MessageDraft& draft)
{
    m_subject->clear();
    m_text->clear();
    m_subject->setFocus();
    if (run() != Box::AnswerOk)
        return false;
    // A cancelled run has returned by now, so draft keeps what the caller had in it.
    draft.subject = m_subject->text();
    draft.text = m_text->toPlainText();
    return true;
}

bool TformMessageEditor::acceptOk()
{
    if (AcceptMessageText(m_dialogs, m_text->toPlainText()))
        return true;
    // Only the text is checked, so the focus goes there; an empty subject is let through.
    m_text->setFocus();
    return false;
}
