/*
 * Moves the user through one message list and the page that shows a single message. Both pages
 * share SelectedIndex in the run state: click() sets it from the list, previous() and next() shift
 * it, and showEntryScreen() resets it to -1. A message's tick exists in the list and on the page,
 * so it is copied across at each change between them.
 */
#include "incoming/MessageViewer.h"
#include "incoming/IncomingTexts.h"
#include "incoming/MessageRows.h"

MessageViewer::MessageViewer(RunState& state, UserDialogs& dialogs, Screen& screen, IncomingViews& views, ViewKind kind)
    : m_state(state), m_dialogs(dialogs), m_screen(screen), m_views(views), m_values(viewerValues(kind))
{
}

void MessageViewer::enter()
{
    showEntryScreen();
    if (list().rowCount() > 0)
        list().giveFocus();
}

void MessageViewer::showEntryScreen()
{
    m_screen.enterMode(m_values.enterMode);
    m_state.SelectedIndex = -1;
}

void MessageViewer::click()
{
    m_state.SelectedIndex = list().selectedRow();
}

void MessageViewer::doubleClick()
{
    // The row comes from the click before it; the list itself is not asked again.
    if (m_state.SelectedIndex != -1)
        showContent();
}

void MessageViewer::showList()
{
    m_screen.enterMode(m_values.listMode);
    if (list().rowCount() == 0 || !hasCurrentLine())
        return;
    // Brings a tick changed on the content page back to its row.
    list().setChecked(m_state.SelectedIndex, page().isChecked());
    list().giveFocus();
}

void MessageViewer::showContent()
{
    if (list().rowCount() == 0)
        return;
    if (!hasCurrentLine())
        return refuse(IncomingTexts::NotChosen);
    // Filled before the mode changes, so a date that throws leaves the user on the page where they
    // were.
    fillPage();
    m_screen.enterMode(m_values.itemMode);
    page().setChecked(list().isChecked(m_state.SelectedIndex));
}

void MessageViewer::previous()
{
    move(-1);
}

void MessageViewer::next()
{
    move(+1);
}

void MessageViewer::move(int step)
{
    if (list().rowCount() == 0)
        return;
    if (!hasCurrentLine())
        return refuse(step < 0 ? IncomingTexts::NoCurrentBack : IncomingTexts::NoCurrentForward);
    const int left = m_state.SelectedIndex;
    const int target = left + step;
    // With three messages and row 2 current, next() gives target 3: it is refused and row 2 is
    // selected again.
    if (target < 0 || target >= messages().size()) {
        refuse(step < 0 ? IncomingTexts::FirstMessage : IncomingTexts::LastMessage);
        list().selectRow(left);
        return;
    }
    m_state.SelectedIndex = target;
    list().selectRow(target);
    // Outside the content page only the selection moves; there is no page tick to carry over.
    if (m_state.CurrentMode != m_values.itemMode) {
        list().giveFocus();
        return;
    }
    // The page still holds the tick of the message being left, so it must be saved before the page
    // takes over the target's.
    list().setChecked(left, page().isChecked());
    fillPage();
    page().setChecked(list().isChecked(target));
}

void MessageViewer::setAll(bool checked)
{
    if (list().rowCount() == 0)
        return;
    list().setAllChecked(checked);
    page().setChecked(checked);
}

bool MessageViewer::hasCurrentLine()
{
    const int index = m_state.SelectedIndex;
    return index >= 0 && index < messages().size() && index < list().rowCount();
}

void MessageViewer::refuse(const QString& text)
{
    m_dialogs.refuse(text);
}

void MessageViewer::fillPage()
{
    const MessageRecord& message = messages().at(m_state.SelectedIndex);
    message.requireDate();
    if (message.reads)
        m_scratch = message.unit;
    page().show(FromBoxText(m_scratch), m_scratch.Subject, m_scratch.Body);
}
