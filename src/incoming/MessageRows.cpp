#include "incoming/MessageRows.h"
#include "records/RecordLine.h"
#include <QLocale>

namespace {

// Positions of the fields a row shows, in a message line.
constexpr int FromNameField = 3;
constexpr int SubjectField = 6;
constexpr int DateField = 7;
constexpr int AttachmentsField = 9;
constexpr int MessageFieldCount = 14;

// The long time format with any time-zone field taken out: the views show the time of day.
QString longTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

QString LongTimeText(const QDateTime& date)
{
    static const QString format = longTimeFormat();
    return QLocale::system().toString(date.time(), format);
}

MessageRow MakeRow(const TMailUnit& unit)
{
    return {unit.FromName, unit.Subject, LongTimeText(unit.Date), !unit.Attachments.trimmed().isEmpty()};
}

void MakeRows(const QStringList& lines, QList<MessageRow>& rows)
{
    rows.clear();
    rows.reserve(lines.size());
    TMailUnit scratch;
    for (const QString& line : lines) {
        const SplitFields split = SplitRecordLine(line);
        if (split.complete && split.fields.size() >= MessageFieldCount) {
            const QStringList& f = split.fields;
            QDateTime date;
            if (ReadFixedRecordDate(f[DateField], date)) {
                scratch.FromName = f[FromNameField];
                scratch.Subject = f[SubjectField];
                scratch.Date = date;
                scratch.Attachments = f[AttachmentsField];
            } else {
                StrToMailUnit(scratch, line); // other date forms, or the error of one that does not read
            }
        }
        rows.append(MakeRow(scratch));
    }
}

QString FromBoxText(const TMailUnit& unit)
{
    if (unit.FromAddress.trimmed().isEmpty())
        return unit.FromName;
    return unit.FromName + QStringLiteral("  :: ") + unit.FromAddress;
}
