#pragma once
#include "AgentPaths.h"

#include "records/TMailUnit.h"

#include <QStringList>

// The source "msexpress", reached through the Simple MAPI layer over the user's Maildir.

// Appends one unit per inbox message in delivery order; false (nothing appended) when the
// Maildir is not there or the logon fails. Reading marks each message seen unless markSeen is
// false. A message that is no regular file or is over the size limit is left out, named with
// its reason in skipped; messages read but not marked seen (cur/ not writable) are counted
// there in one line.
bool ReceiveMapiMail(TMailUnitList& list, const AgentPaths& paths, QStringList* skipped = nullptr,
                     bool markSeen = true);
// Deletes every inbox message whose id is in ids; false when ids is empty or the logon fails.
bool DeleteMapiMail(const QStringList& ids, const AgentPaths& paths);
// Sends one message per unit in list order; false when the list is empty, the Maildir is not
// there, the logon fails or any send fails (the other units are still sent).
bool SendMapiMail(const TMailUnitList& list, const AgentPaths& paths);
