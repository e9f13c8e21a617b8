#pragma once
#include "incoming/IncomingViews.h"
#include "screens/Screen.h"
#include "incoming/MailAccess.h"
#include "records/RunState.h"
#include "screens/UserDialogs.h"

// "Delete selection" and "Put selection on hold" of a category: the ticked rows are deleted at
// their sources (after being stored on hold), then leave the category list.
class SelectionRemover
{
public:
    SelectionRemover(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen, IncomingViews& views);

    void deleteSelection(ViewKind kind);
    void holdSelection(ViewKind kind);

private:
    bool confirm(ViewKind kind, const QString& empty, const QString& noneTicked,
                 QString (*question)(int), QList<int>& ticked);
    // Deletes the ticked rows' messages at their sources; ticked keeps the rows that went, and
    // the result says, one line each, which stayed and why.
    QStringList deleteAtSources(const QStringList& lines, QList<int>& ticked, const QString& loadingTitle);
    void removeTicked(ViewKind kind, const QList<int>& ticked);

    RunState& m_state;
    UserDialogs& m_dialogs;
    MailAccess& m_access;
    Screen& m_screen;
    IncomingViews& m_views;
};

// lines without the lines of ticked (row numbers in ascending order); the rest keep their order.
QStringList WithoutRows(const QStringList& lines, const QList<int>& ticked);
