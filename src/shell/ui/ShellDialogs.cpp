/*
 * Passes questions and the loading notice on to the shell's windows, logging each question before
 * a queued answer or the message box settles it.
 */
#include "shell/ui/ShellDialogs.h"

#include "shell/ui/ShellWindows.h"
#include "shell/ui/TfrmMsgBox.h"

QString ShellDialogs::GetAnswer(const QString& kind, const QString& title, const QString& text)
{
    m_shown.append({kind, title, text});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return m_box->GetAnswer(kind, title, text);
}

void ShellDialogs::showLoading(const QString& title)
{
    m_loading->showMessage(title);
}

void ShellDialogs::closeLoading()
{
    m_loading->hide();
}
