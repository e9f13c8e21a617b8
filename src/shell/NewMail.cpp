#include "shell/NewMail.h"

#include "records/RecordLine.h"

namespace {

// Fields of a message line: Source, MessageId, FromAddress, FromName, SenderAddress,
// SenderName, Subject, Date, Body, ...
constexpr int IdentityFields = 7;

// The source, id, sender and subject of a line: enough to know a message again, read without
// the body so a large message costs nothing here. Not the date: the Maildir's messages are
// dated when they are read.
QString identity(const QString& line, QStringList* fields = nullptr)
{
    qsizetype end = -1;
    for (int i = 0; i < IdentityFields; ++i) {
        const qsizetype next = line.indexOf(FieldSeparator, end + 1);
        if (next < 0)
            break;
        if (fields)
            fields->append(line.mid(end + 1, next - end - 1));
        end = next;
    }
    return line.left(end + 1);
}

QString senderOf(const QString& line)
{
    QStringList fields;
    identity(line, &fields);
    const QString address = fields.value(2).trimmed();
    const QString name = QString(fields.value(3)).replace(LineBreakMark, QLatin1Char(' ')).trimmed();
    return name.isEmpty() ? address : name;
}

} // namespace

NewMail NewMailTracker::update(const QStringList& tagged, const QStringList& permitted, const QStringList& spam)
{
    NewMail news;
    QSet<QString> now;
    auto take = [&](const QStringList& lines, int* count) {
        for (const QString& line : lines) {
            const QString key = identity(line);
            now.insert(key);
            if (!count || m_known.contains(key))
                continue;
            ++*count;
            const QString sender = senderOf(line);
            if (news.senders.size() < SendersNamed && !sender.isEmpty() && !news.senders.contains(sender))
                news.senders.append(sender);
        }
    };
    take(tagged, &news.tagged);
    take(permitted, &news.permitted);
    take(spam, nullptr);
    m_known = now;
    return news;
}

namespace NewMailTexts {

QString summary(const NewMail& news)
{
    return news.tagged + news.permitted == 1 ? QStringLiteral("New mail for you")
                                             : QStringLiteral("%1 new messages for you").arg(news.tagged + news.permitted);
}

QString body(const NewMail& news)
{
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
    QStringList lines{QStringLiteral("Quillet")};
    lines.append(QStringLiteral("Tagged mail: %1 new").arg(newTagged));
    lines.append(QStringLiteral("Permitted mail: %1 new").arg(newPermitted));
    if (checking)
        lines.append(QStringLiteral("Checking messages..."));
    if (failedSources > 0)
        lines.append(failedSources == 1 ? QStringLiteral("1 source could not be read: open the menu to see why")
                                        : QStringLiteral("%1 sources could not be read: open the menu to see why")
                                              .arg(failedSources));
    return lines.join(QLatin1Char('\n'));
}

} // namespace NewMailTexts
