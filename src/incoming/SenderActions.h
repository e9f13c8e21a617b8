#pragma once
#include "incoming/IncomingViews.h"
#include "incoming/PickList.h"
#include "records/RunState.h"
#include "screens/UserDialogs.h"

// The secure-list commands of the category views: they change only the secure list file; the
// categories take the change at the next mail check.
class SenderActions
{
public:
    SenderActions(RunState& state, UserDialogs& dialogs, IncomingViews& views, PickList& pickList);

    // Tagged mail: every unlisted sender, one row per message, offered in the pick list.
    void unlistedAddresses();
    // Permitted mail: the ticked messages' senders leave the secure list.
    void removeFromSecureList();
    // Likely spam: the ticked messages' senders join the secure list, each once.
    void addToSecureList();

private:
    // The ticked rows of kind after the refusals and the confirmation; empty when refused.
    QList<int> confirmedRows(ViewKind kind, const MessageRecordList& messages, const QString& noneTicked,
                             QString (*question)(qsizetype));
    void reloadSecureList();
    void saveSecureList();

    RunState& m_state;
    UserDialogs& m_dialogs;
    IncomingViews& m_views;
    PickList& m_pickList;
};
