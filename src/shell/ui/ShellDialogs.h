#pragma once
#include "screens/UserDialogs.h"

#include <QList>
#include <QStringList>

class TfrmMsgBox;
class TformLoading;

// UserDialogs over the shell's windows. Tests queue answers beforehand: while answers are
// queued, GetAnswer records the call and returns the next answer without showing the box.
class ShellDialogs : public UserDialogs
{
public:
    ShellDialogs(TfrmMsgBox* box, TformLoading* loading) : m_box(box), m_loading(loading) {}

    QString GetAnswer(const QString& kind, const QString& title, const QString& text) override;
    void showLoading(const QString& title) override;
    void closeLoading() override;

    struct Shown
    {
        QString kind, title, text;
    };
    void queueAnswers(const QStringList& answers) { m_answers += answers; }
    const QList<Shown>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }

private:
    TfrmMsgBox* m_box;
    TformLoading* m_loading;
    QStringList m_answers;
    QList<Shown> m_shown;
};
