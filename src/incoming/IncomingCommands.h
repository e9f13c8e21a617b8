#pragma once
#include "incoming/HoldController.h"
#include "incoming/MailCheck.h"
#include "incoming/MessageViewer.h"
#include "incoming/SelectionRemover.h"
#include "screens/ScreenModes.h"
#include <array>

// Every command of the incoming-mail screens, one method each, for the actions to call.
class IncomingCommands
{
public:
    IncomingCommands(RunState& state, UserDialogs& dialogs, MailAccess& access, Screen& screen, IncomingViews& views,
                     CertificateDialogs* certificates = nullptr);

    // "Incoming mail" of the main screen: the Tagged mail list with fresh counters.
    void enterIncoming();
    void check() { m_check.run(); }
    void back() { m_screen.enterMode(Mode::Main); }

    // The viewer of a category or of the mail on hold.
    MessageViewer& viewer(ViewKind kind);
    void enterCategory(ViewKind kind) { viewer(kind).enter(); }
    void deleteSelection(ViewKind kind);
    void holdSelection(ViewKind kind) { m_remover.holdSelection(kind); }
    void moveToJunk() { m_remover.moveToJunk(); }
    bool canMoveToJunk() const { return m_remover.canMoveToJunk(); }

    HoldController& hold() { return m_hold; }

private:
    RunState& m_state;
    Screen& m_screen;
    MailCheck m_check;
    SelectionRemover m_remover;
    std::array<MessageViewer, 3> m_categories;
    HoldController m_hold;
};
