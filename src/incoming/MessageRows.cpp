/*
 * Turns message units into the short texts that the list views and the From box show. MakeRows
 * builds the rows through MakeRow, which takes its time text from LongTimeText.
 */
#include "incoming/MessageRows.h"
#include <QLocale>

namespace {

// The long time format with any time-zone field taken out: the views show the time of day.
QString longTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // A "t" between quotes is literal text and stays; outside them it is the zone field, so
        // "h:mm:ss t" becomes "h:mm:ss" after trimming.
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

QString LongTimeText(const QDateTime& date)
{
    // Worked out on the first call and kept for the life of the program.
    static const QString format = longTimeFormat();
    return QLocale::system().toString(date.time(), format);
}

MessageRow MakeRow(const TMailUnit& unit)
{
    return {unit.FromName, unit.Subject, LongTimeText(unit.Date), !unit.Attachments.trimmed().isEmpty()};
}

void MakeRows(const MessageRecordList& messages, QList<MessageRow>& rows)
{
    rows.clear();
    rows.reserve(messages.size());
    for (const MessageRecord& message : messages) {
        // The check precedes the append, so a throw leaves no row for this record.
        message.requireDate();
        rows.append(MakeRow(message.unit));
    }
}

QString FromBoxText(const TMailUnit& unit)
{
    if (unit.FromAddress.trimmed().isEmpty())
        return unit.FromName;
    return unit.FromName + QStringLiteral("  :: ") + unit.FromAddress;
}
