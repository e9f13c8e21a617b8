#include "incoming/IncomingCommands.h"
#include "incoming/ViewerValues.h"

IncomingCommands::IncomingCommands(RunState& state, UserDialogs& dialogs, MailAccess& access,
                                   IncomingScreen& screen)
    : m_state(state), m_screen(screen), m_check(state, dialogs, access, screen),
      m_remover(state, dialogs, access, screen),
      m_categories{MessageViewer(state, dialogs, screen, ViewKind::Clean),
                   MessageViewer(state, dialogs, screen, ViewKind::Listed),
                   MessageViewer(state, dialogs, screen, ViewKind::Spam)},
      m_hold(state, dialogs, screen)
{
}

void IncomingCommands::enterIncoming()
{
    m_state.CurrentMode = ModeReceive;
    m_screen.showPanels(PanelsCheckClean);
    viewer(ViewKind::Clean).enter();
    m_check.setCounters();
    m_screen.showMenus(viewerValues(ViewKind::Clean).menus);
}

MessageViewer& IncomingCommands::viewer(ViewKind kind)
{
    if (kind == ViewKind::Hold)
        return m_hold.viewer();
    return m_categories[static_cast<int>(kind)];
}

void IncomingCommands::deleteSelection(ViewKind kind)
{
    if (kind == ViewKind::Hold)
        m_hold.deleteSelection();
    else
        m_remover.deleteSelection(kind);
}
