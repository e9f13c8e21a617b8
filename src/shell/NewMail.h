#pragma once
#include "records/MessageRecord.h"
#include <QSet>
#include <QString>
#include <QStringList>

// What a check brought that the checks before it had not: the Tagged and Permitted messages
// only, since likely spam is never announced.
struct NewMail
{
    int tagged = 0;
    int permitted = 0;
    QStringList senders; // the first few, Tagged before Permitted, each named once

    bool any() const { return tagged + permitted > 0; }
    // The category a click on the news opens: Tagged mail when it has any new, else Permitted.
    bool opensTagged() const { return tagged > 0; }
};

// Remembers which messages the checks have already found. Every check reads all waiting mail
// again, so a message counts as new only the first time a check finds it.
class NewMailTracker
{
public:
    // How many senders the news names.
    static constexpr int SendersNamed = 3;

    // The last check's category lists; returns what of Tagged and Permitted mail no earlier
    // call had seen. A message that left the sources is forgotten.
    NewMail update(const MessageRecordList& tagged, const MessageRecordList& permitted, const MessageRecordList& spam);

private:
    QSet<QString> m_known;
};

// The texts of the news, for the notification and the tray.
namespace NewMailTexts {
QString summary(const NewMail& news);
QString body(const NewMail& news);
// The tray's tooltip: the program, what is new since the user last looked, and what goes on.
QString trayToolTip(int newTagged, int newPermitted, bool checking, int failedSources);
} // namespace NewMailTexts
