#include "incoming/MailSorter.h"
#include "platform/EventTurns.h"
#include "records/Settings.h"

MailSorter::MailSorter(const QString& tag, const QStringList& tagHistory, const QStringList& secureList)
    : m_tag(tag), m_history(tagHistory)
{
    m_secure.reserve(secureList.size());
    for (const QString& line : secureList)
        m_secure.insert(SecureAddress(line));
}

QString MailSorter::category(const TMailUnit& message) const
{
    if (!m_tag.isEmpty() && (message.Body.contains(m_tag) || message.Subject.contains(m_tag)))
        return CategoryClean;
    if (m_secure.contains(message.FromAddress))
        return CategoryListed;
    return m_history.foundIn(message.Body) ? CategoryListed : CategorySpam;
}

void SortMessages(TMailUnitList& messages, const MailSorter& sorter, MessageRecordList& tagged,
                  MessageRecordList& permitted, MessageRecordList& spam)
{
    for (TMailUnit& message : messages) {
        message.Category = sorter.category(message);
        MessageRecordList& target = message.Category == CategoryClean    ? tagged
                                    : message.Category == CategoryListed ? permitted
                                                                         : spam;
        target.append(RecordOf(message));
        EventTurns::turn();
    }
}
