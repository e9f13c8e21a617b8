#include "incoming/HoldController.h"
#include "incoming/IncomingTexts.h"
#include "incoming/SelectionRemover.h"
#include "records/Store.h"

HoldController::HoldController(RunState& state, UserDialogs& dialogs, IncomingScreen& screen)
    : m_state(state), m_dialogs(dialogs), m_screen(screen), m_viewer(state, dialogs, screen, ViewKind::Hold)
{
}

void HoldController::enter()
{
    MessageListView& list = m_viewer.list();
    m_state.HoldList.clear();
    list.fill({});
    LoadStore(m_state.HoldListPath, m_state.HoldList);
    if (m_state.HoldList.isEmpty()) {
        m_dialogs.GetAnswer(IncomingTexts::KindMistake, IncomingTexts::TitleRestricted,
                            IncomingTexts::NoMessagesOnHold);
        return;
    }
    m_viewer.showEntryScreen();
    list.fill(m_state.HoldList);
    list.selectRow(-1);
    list.giveFocus();
    m_screen.showMenus(m_viewer.values().menus);
}

void HoldController::deleteSelection()
{
    if (m_state.HoldList.isEmpty()) {
        m_dialogs.GetAnswer(IncomingTexts::KindMistake, IncomingTexts::TitleRestricted,
                            IncomingTexts::NothingToDelete);
        return;
    }
    QList<int> ticked;
    for (int row : m_viewer.list().checkedRows())
        if (row < m_state.HoldList.size())
            ticked.append(row);
    if (ticked.isEmpty()) {
        m_dialogs.GetAnswer(IncomingTexts::KindMistake, IncomingTexts::TitleRestricted,
                            IncomingTexts::NoneSelectedToDelete);
        return;
    }
    if (m_dialogs.GetAnswer(IncomingTexts::KindQuestion, IncomingTexts::TitleConfirm,
                            IncomingTexts::confirmDelete(ticked.size()))
        == IncomingTexts::AnswerCancel)
        return;
    m_state.HoldList = WithoutRows(m_state.HoldList, ticked);
    SaveStore(m_state.HoldListPath, m_state.HoldList);
    m_viewer.list().fill(m_state.HoldList);
    m_dialogs.GetAnswer(IncomingTexts::KindInfo, IncomingTexts::TitleCompleted, IncomingTexts::Deleted);
}

void ShowMainScreen(RunState& state, IncomingScreen& screen)
{
    state.CurrentMode = ModeMain;
    screen.showPanels(PanelsMainMenu);
    screen.showPage(0);
    screen.setTopBarVisible(false);
    screen.setBottomBarVisible(false);
    screen.showMenus({MenuControl});
}
