/*
 * Shows the messages stored on hold and deletes the ticked ones from that store, without
 * contacting a mail source. enter loads the store into HoldList and fills the view from it, so row
 * i of the view is entry i of the list. deleteSelection relies on that match to turn ticks into
 * entries.
 */
#include "incoming/HoldController.h"
#include "incoming/IncomingTexts.h"
#include "incoming/SelectionRemover.h"
#include "records/MessageRecord.h"

HoldController::HoldController(RunState& state, UserDialogs& dialogs, Screen& screen, IncomingViews& views)
    : m_state(state), m_dialogs(dialogs), m_screen(screen), m_viewer(state, dialogs, screen, views, ViewKind::Hold)
{
}

void HoldController::enter()
{
    MessageListView& list = m_viewer.list();
    m_state.HoldList.clear();
    // Emptied together with the list, so an empty store leaves no rows of an earlier visit on
    // screen.
    list.fill({});
    LoadMessageStore(m_state.HoldListPath, m_state.HoldList);
    if (m_state.HoldList.isEmpty()) {
        m_dialogs.refuse(IncomingTexts::NoMessagesOnHold);
        return;
    }
    m_viewer.showEntryScreen();
    list.fill(m_state.HoldList);
    list.selectRow(-1);
    list.giveFocus();
}

void HoldController::deleteSelection()
{
    if (m_state.HoldList.isEmpty()) {
        m_dialogs.refuse(IncomingTexts::NothingToDelete);
        return;
    }
    QList<int> ticked;
    for (int row : m_viewer.list().checkedRows())
        if (row < m_state.HoldList.size())
            ticked.append(row);
    if (ticked.isEmpty()) {
        m_dialogs.refuse(IncomingTexts::NoneSelectedToDelete);
        return;
    }
    if (!m_dialogs.confirm(IncomingTexts::confirmDelete(ticked.size())))
        return;
    // List, file and view change in this order; the refill also clears the ticks, whose row
    // numbers no longer fit.
    m_state.HoldList = WithoutRows(m_state.HoldList, ticked);
    SaveMessageStore(m_state.HoldListPath, m_state.HoldList);
    m_viewer.list().fill(m_state.HoldList);
    m_dialogs.inform(IncomingTexts::Deleted);
}
