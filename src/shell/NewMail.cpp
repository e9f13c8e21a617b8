/*
 * Works out which messages of the latest check are new and words that news for the notification
 * and the tray. Each message is reduced to a text key; a key missing from the set of the previous
 * call counts as new, and the set is then replaced by the keys of this call. The text functions
 * keep no state and only format what they are given.
 */
#include "shell/NewMail.h"

#include "records/RecordLine.h"

namespace {

// The source, id, sender and subject of a message: enough to know it again. Not the body, so
// a large message costs little here, and not the date: the Maildir's messages are dated when
// they are read. A listed message's fields hold no separator, so the joined text is unambiguous.
QString identity(const TMailUnit& unit)
{
    return QStringList{unit.Source,        unit.MessageId,  unit.FromAddress, unit.FromName,
                       unit.SenderAddress, unit.SenderName, unit.Subject}
        .join(FieldSeparator);
}

QString senderOf(const TMailUnit& unit)
{
    const QString address = unit.FromAddress.trimmed();
    // A name broken by a line end is joined with a space, so it keeps to one line of the body:
    // "Help\r\nDesk" becomes "Help Desk".
    const QString name = QString(unit.FromName).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
    return name.isEmpty() ? address : name;
}

} // namespace

NewMail NewMailTracker::update(const MessageRecordList& tagged, const MessageRecordList& permitted,
                               const MessageRecordList& spam)
{
    NewMail news;
    QSet<QString> now;
    auto take = [&](const MessageRecordList& messages, int* count) {
        for (const MessageRecord& message : messages) {
            const QString key = identity(message.unit);
            now.insert(key);
            // m_known changes only after all three lists are read, so two unseen messages with
            // equal keys in one check both count.
            if (!count || m_known.contains(key))
                continue;
            ++*count;
            const QString sender = senderOf(message.unit);
            // Empty and repeated senders take up no place among the names, but their messages have
            // been counted already.
            if (news.senders.size() < SendersNamed && !sender.isEmpty() && !news.senders.contains(sender))
                news.senders.append(sender);
        }
    };
    take(tagged, &news.tagged);
    take(permitted, &news.permitted);
    // Spam is remembered without being counted, so a message that later moves to Permitted mail is
    // not announced as new.
    take(spam, nullptr);
    // Replaced, not merged: a message absent from this check counts as new again if it comes back.
    m_known = now;
    return news;
}

namespace NewMailTexts {

QString summary(const NewMail& news)
{
    return news.tagged + news.permitted == 1
               ? QStringLiteral("New mail for you")
               : QStringLiteral("%1 new messages for you").arg(news.tagged + news.permitted);
}

QString body(const NewMail& news)
{
    // A category without new mail gets no line, so empty news gives an empty text.
    QStringList lines;
    if (news.tagged > 0)
        lines.append(QStringLiteral("Tagged mail: %1 new").arg(news.tagged));
    if (news.permitted > 0)
        lines.append(QStringLiteral("Permitted mail: %1 new").arg(news.permitted));
    if (!news.senders.isEmpty())
        lines.append(QStringLiteral("From: ") + news.senders.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

QString trayToolTip(int newTagged, int newPermitted, bool checking, int failedSources)
{
    // Unlike the notification body, the tooltip shows both counts even when they are zero.
    QStringList lines{QStringLiteral("Quillet")};
    lines.append(QStringLiteral("Tagged mail: %1 new").arg(newTagged));
    lines.append(QStringLiteral("Permitted mail: %1 new").arg(newPermitted));
    if (checking)
        lines.append(QStringLiteral("Checking messages..."));
    if (failedSources > 0)
        lines.append(failedSources == 1
                         ? QStringLiteral("1 source could not be read: open the menu to see why")
                         : QStringLiteral("%1 sources could not be read: open the menu to see why").arg(failedSources));
    return lines.join(QLatin1Char('\n'));
}

} // namespace NewMailTexts
