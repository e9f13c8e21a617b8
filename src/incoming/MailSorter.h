#pragma once
#include "incoming/TagFinder.h"
#include "records/MessageRecord.h"
#include "records/TMailUnit.h"
#include <QSet>
#include <QString>
#include <QStringList>

// The sorting rule: the current tag in the subject or body makes a message "clean"; an earlier
// tag in the body, or a From address on the secure list, makes it "listed"; the rest is "spam".
// Every match is a case-sensitive substring or an exact whole address; an empty tag or history
// line matches nothing.
class MailSorter
{
public:
    MailSorter(const QString& tag, const QStringList& tagHistory, const QStringList& secureList);

    QString category(const TMailUnit& message) const;

private:
    QString m_tag;
    TagFinder m_history;    // earlier tags, found in one pass over the body
    QSet<QString> m_secure; // addresses, looked up by hash rather than scanned per message
};

// Sorts messages in order: sets each Category and appends its record to the matching list.
void SortMessages(TMailUnitList& messages, const MailSorter& sorter, MessageRecordList& tagged,
                  MessageRecordList& permitted, MessageRecordList& spam);
