#pragma once
#include "incoming/IncomingViews.h"
#include "screens/Screen.h"
#include "incoming/ViewerValues.h"
#include "records/RunState.h"
#include "records/TMailUnit.h"
#include "screens/UserDialogs.h"

// The list and content pages of one message screen: a category or the mail on hold. One class
// for all four; the screen's values come from its table.
class MessageViewer
{
public:
    MessageViewer(RunState& state, UserDialogs& dialogs, Screen& screen, IncomingViews& views, ViewKind kind);

    const ViewerValues& values() const { return m_values; }
    MessageListView& list() { return m_views.list(m_values.kind); }
    MessagePage& page() { return m_views.page(m_values.kind); }

    // Entering a category; the mail on hold has its own entry (HoldController).
    void enter();
    // The list page of the screen with its panels, mode and title, and no current row.
    void showEntryScreen();
    // The list view's click and double click.
    void click();
    void doubleClick();
    void showList();
    void showContent();
    void previous();
    void next();
    void selectAll() { setAll(true); }
    void unselectAll() { setAll(false); }

private:
    MessageRecordList& messages() { return m_state.*m_values.messages; }
    // The current row when it still designates a line; a list rebuilt since the row was chosen
    // may have become shorter, and that counts as no message chosen.
    bool hasCurrentLine();
    void refuse(const QString& text);
    void fillPage();
    void move(int step);
    void setAll(bool checked);

    RunState& m_state;
    UserDialogs& m_dialogs;
    Screen& m_screen;
    IncomingViews& m_views;
    const ViewerValues& m_values;
    TMailUnit m_scratch; // as in every list reader: a line that does not read shows the one shown before
};
