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

int digits(QStringView text, qsizetype from, qsizetype count, bool& ok)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The fixed date form "yyyy-MM-dd[ hh:mm:ss]" that lines are written in, read without the
// general parser, which is far slower; any other form is left to the message reader.
bool readFixedDate(QStringView text, QDateTime& date)
{
    if (text.size() != 10 && text.size() != 19)
        return false;
    bool ok = text[4] == u'-' && text[7] == u'-';
    const QDate day(digits(text, 0, 4, ok), digits(text, 5, 2, ok), digits(text, 8, 2, ok));
    QTime time(0, 0);
    if (text.size() == 19) {
        ok = ok && text[10] == u' ' && text[13] == u':' && text[16] == u':';
        time = QTime(digits(text, 11, 2, ok), digits(text, 14, 2, ok), digits(text, 17, 2, ok));
    }
    if (!ok || !day.isValid() || !time.isValid())
        return false;
    date = QDateTime(day, time);
    return true;
}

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
            if (readFixedDate(f[DateField], date)) {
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
