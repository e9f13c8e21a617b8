#pragma once
#include "AgentPaths.h"

#include "records/TMailUnit.h"

#include <QStringList>

// The source "msoutlook", reached through the automation layer over the user's mbox spool.
// A failure after the inbox or the application is reached throws QuilletError; what was
// appended, deleted or sent before it stays so.

// Appends one unit per inbox item, positions 1 to n; false (nothing appended) when the
// mailbox is not there or cannot be locked and read; then, when the mailbox is there, skipped
// gets why (held by another program's lock, of which kind). A message over the size limit is
// left out, named with its reason in skipped.
bool ReceiveOutlookMail(TMailUnitList& list, const AgentPaths& paths, QStringList* skipped = nullptr);
// Deletes every item whose EntryID is in ids, in one rewrite of the mailbox; false when ids
// is empty or the mailbox cannot be reached.
bool DeleteOutlookMail(const QStringList& ids, const AgentPaths& paths);
// Sends one mail item per unit in list order; false when the list is empty or the mailbox
// is not there.
bool SendOutlookMail(const TMailUnitList& list, const AgentPaths& paths);
