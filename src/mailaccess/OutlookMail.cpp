#include "OutlookMail.h"

#include "MailLimits.h"
#include "OutlookAutomation.h"

#include "platform/EventTurns.h"

#include <QSet>

namespace {

struct Inbox
{
    std::unique_ptr<OutlookApplication> application;
    std::unique_ptr<OutlookNamespace> mapi;
    std::unique_ptr<OutlookFolder> folder;
};

bool reachInbox(const AgentPaths& paths, Inbox& inbox, QString* why = nullptr)
{
    inbox.application = OutlookApplication::Create(paths);
    if (!inbox.application)
        return false;
    inbox.mapi = inbox.application->GetNamespace(QStringLiteral("MAPI"));
    if (!inbox.mapi)
        return false;
    inbox.folder = inbox.mapi->GetDefaultFolder(OutlookNamespace::olFolderInbox);
    if (!inbox.folder && why)
        *why = inbox.mapi->lastError();
    return inbox.folder != nullptr;
}

// Every property through a fresh Items(i), as the automation model hands out no lasting item.
TMailUnit unitFromItem(const OutlookFolder& folder, int i)
{
    TMailUnit unit;
    unit.Source = QStringLiteral("msoutlook");
    unit.MessageId = folder.Items()(i).EntryID();
    unit.FromName = folder.Items()(i).SenderName();
    unit.Subject = folder.Items()(i).Subject();
    unit.Date = folder.Items()(i).ReceivedTime();
    unit.Body = folder.Items()(i).Body();
    return unit;
}

} // namespace

bool ReceiveOutlookMail(TMailUnitList& list, const AgentPaths& paths, QStringList* skipped)
{
    Inbox inbox;
    QString why;
    if (!reachInbox(paths, inbox, &why)) {
        // Why the spool is there and still not read (locked, not a file, unreadable).
        if (skipped && !why.isEmpty())
            skipped->append(why);
        return false;
    }
    const int n = inbox.folder->Items().Count();
    for (int i = 1; i <= n; ++i) {
        if (inbox.folder->Items()(i).Size() > MailLimits::MaxMessageBytes) {
            if (skipped)
                skipped->append(QStringLiteral("the message at position %1 was skipped: it is larger than %2 bytes")
                                    .arg(i)
                                    .arg(MailLimits::MaxMessageBytes));
            continue;
        }
        list.append(unitFromItem(*inbox.folder, i));
        EventTurns::turn();
    }
    inbox.folder->Release();
    return true;
}

bool DeleteOutlookMail(const QStringList& ids, const AgentPaths& paths)
{
    if (ids.isEmpty())
        return false;
    Inbox inbox;
    if (!reachInbox(paths, inbox))
        return false;
    // Deleting an item moves the later ones down a position. An item goes at the first entry
    // that equals its id, so one look-up in the set of entries tells the same.
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    int deleted = 0;
    const int n = inbox.folder->Items().Count();
    try {
        for (int j = 1; j <= n; ++j) {
            const int p = j - deleted;
            if (wanted.contains(inbox.folder->Items()(p).EntryID())) {
                inbox.folder->Items()(p).Delete();
                ++deleted;
            }
            EventTurns::turn();
        }
    } catch (...) {
        // Items deleted before the failure stay deleted.
        inbox.folder->Release();
        throw;
    }
    inbox.folder->Release();
    return true;
}

bool SendOutlookMail(const TMailUnitList& list, const AgentPaths& paths)
{
    if (list.isEmpty())
        return false;
    const std::unique_ptr<OutlookApplication> application = OutlookApplication::Create(paths);
    if (!application)
        return false;
    for (const TMailUnit& unit : list) {
        const std::unique_ptr<OutlookMailItem> item = application->CreateItem(OutlookApplication::olMailItem);
        item->setTo(unit.SenderAddress);
        item->setSubject(unit.Subject);
        item->setBody(unit.Body);
        if (!unit.Attachments.isEmpty())
            item->Attachments().Add(unit.Attachments);
        item->Send();
    }
    return true;
}
