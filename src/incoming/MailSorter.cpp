/*
 * Gives each message one of three categories and copies its record to the matching list.
 * MailSorter holds the rule, prepared once, and SortMessages applies it in two passes: the first
 * stores the category in the message and counts, the second reads that stored category to append.
 * EventTurns::turn() is called after each message in both passes.
 */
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
    // The order decides: a message with the current tag is clean even when its sender is on the
    // secure list. The empty check is needed because contains() is true for an empty string.
    if (!m_tag.isEmpty() && (message.Body.contains(m_tag) || message.Subject.contains(m_tag)))
        return CategoryClean;
    if (m_secure.contains(message.FromAddress))
        return CategoryListed;
    return m_history.foundIn(message.Body) ? CategoryListed : CategorySpam;
}

void SortMessages(TMailUnitList& messages, const MailSorter& sorter, MessageRecordList& tagged,
                  MessageRecordList& permitted, MessageRecordList& spam)
{
    // Categories first, so that each list grows once to its size: a record is large, and
    // growing by steps moved every record already in it again and again.
    qsizetype counts[3] = {};
    const auto listOf = [&](const QString& category) -> int {
        return category == CategoryClean ? 0 : category == CategoryListed ? 1 : 2;
    };
    for (TMailUnit& message : messages) {
        message.Category = sorter.category(message);
        ++counts[listOf(message.Category)];
        EventTurns::turn();
    }
    MessageRecordList* lists[3] = {&tagged, &permitted, &spam};
    for (int i = 0; i < 3; ++i)
        lists[i]->reserve(lists[i]->size() + counts[i]);
    for (const TMailUnit& message : messages) {
        lists[listOf(message.Category)]->append(RecordOf(message));
        EventTurns::turn();
    }
}
