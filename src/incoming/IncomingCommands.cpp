/*
 * Builds the parts behind the incoming-mail commands over one shared run state and sends each
 * command to the part that handles its screen. The three categories share one remover, while mail
 * on hold has its own controller.
 */
#include "incoming/IncomingCommands.h"
#include "incoming/ViewerValues.h"

IncomingCommands::IncomingCommands(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen,
                                   IncomingViews& views, CertificateDialogs* certificates)
    : m_state(state), m_screen(screen), m_check(state, dialogs, access, screen, views, certificates),
      m_remover(state, dialogs, access, screen, views),
      m_categories{MessageViewer(state, dialogs, screen, views, ViewKind::Clean),
                   MessageViewer(state, dialogs, screen, views, ViewKind::Listed),
                   MessageViewer(state, dialogs, screen, views, ViewKind::Spam)},
      m_hold(state, dialogs, screen, views)
{
}

void IncomingCommands::enterIncoming()
{
    m_screen.enterMode(Mode::Receive);
    viewer(ViewKind::Clean).enter();
    // Last, because the counters are taken from the row counts of the views.
    m_check.setCounters();
}

MessageViewer& IncomingCommands::viewer(ViewKind kind)
{
    if (kind == ViewKind::Hold)
        return m_hold.viewer();
    // The enum value is the index: Clean 0, Listed 1, Spam 2. Hold would be 3, past the end, so it
    // is answered above.
    return m_categories[static_cast<int>(kind)];
}

void IncomingCommands::deleteSelection(ViewKind kind)
{
    if (kind == ViewKind::Hold)
        m_hold.deleteSelection();
    else
        m_remover.deleteSelection(kind);
}
