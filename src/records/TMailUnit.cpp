/*
 * Turns a message into one record line and back, with its date as the eighth field.
 * MailUnitToStr() writes the fields in a fixed order and StrToMailUnit() assigns them by position,
 * so a field added or moved in one must be added or moved in the other. Dates are written in one
 * fixed form, but ParseRecordDate() tries the quick fixed reader first, then Qt's parser with the
 * same forms, then the system's regional form.
 */
#include "records/TMailUnit.h"

#include "records/QuilletError.h"
#include "records/RecordLine.h"

#include <QLocale>

namespace {

const QString FixedDateTimeForm = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString FixedDateForm = QStringLiteral("yyyy-MM-dd");

// The long time form without a time zone, as lines of the regional form were written.
QString longTimeForm(const QLocale& locale)
{
    // In Qt's time formats 't' stands for the time zone. Trimming drops the blank it leaves
    // behind: "h:mm:ss AP t" becomes "h:mm:ss AP".
    QString form = locale.timeFormat(QLocale::LongFormat);
    form.remove(QLatin1Char('t'));
    return form.trimmed();
}

// The caller must make sure that the range lies inside text. ok is only ever cleared here, so one
// flag can gather the outcome of several calls. "07" gives 0 * 10 + 0, then 0 * 10 + 7 = 7; a
// sign, a blank or a non-ASCII digit fails.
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

} // namespace

bool ReadFixedRecordDate(QStringView text, QDateTime& date)
{
    // The fixed indexes below rely on this length check: 10 characters for a date alone, 19 with
    // the time.
    if (text.size() != 10 && text.size() != 19)
        return false;
    bool ok = text[4] == u'-' && text[7] == u'-';
    const QDate day(digits(text, 0, 4, ok), digits(text, 5, 2, ok), digits(text, 8, 2, ok));
    QTime time(0, 0);
    if (text.size() == 19) {
        ok = ok && text[10] == u' ' && text[13] == u':' && text[16] == u':';
        time = QTime(digits(text, 11, 2, ok), digits(text, 14, 2, ok), digits(text, 17, 2, ok));
    }
    // Digits alone are not enough: "2023-02-30" reads well but is no valid day. date is assigned
    // only after this test, so a refused text leaves the caller's value untouched.
    if (!ok || !day.isValid() || !time.isValid())
        return false;
    date = QDateTime(day, time);
    return true;
}

QDateTime ZeroDate()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

QString FormatRecordDate(const QDateTime& date)
{
    // A time of exactly midnight is left out, and the readers fill in 00:00 for a missing time, so
    // the value survives the round trip. Fractions of a second are not written.
    if (date.time() == QTime(0, 0))
        return date.date().toString(FixedDateForm);
    return date.toString(FixedDateTimeForm);
}

QDateTime ParseRecordDate(const QString& text, bool* ok)
{
    const QString trimmed = text.trimmed();
    QDateTime date;
    // The form every line is written in, read without the general parser, which is far slower.
    if (ReadFixedRecordDate(trimmed, date) && date.isValid()) {
        if (ok)
            *ok = true;
        return date;
    }
    date = QDateTime::fromString(trimmed, FixedDateTimeForm);
    if (!date.isValid()) {
        const QDate day = QDate::fromString(trimmed, FixedDateForm);
        if (day.isValid())
            date = QDateTime(day, QTime(0, 0));
    }
    if (!date.isValid()) {
        // Lines written in the user's regional form before the fixed form existed.
        const QLocale locale = QLocale::system();
        const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
        // The regional form is tried with its time first, then as a date alone, which again means
        // midnight.
        date = locale.toDateTime(trimmed, shortDate + QLatin1Char(' ') + longTimeForm(locale));
        if (!date.isValid()) {
            const QDate day = locale.toDate(trimmed, shortDate);
            if (day.isValid())
                date = QDateTime(day, QTime(0, 0));
        }
    }
    if (ok)
        *ok = date.isValid();
    return date;
}

QString MailUnitToStr(const TMailUnit& unit)
{
    const qsizetype expected = unit.Source.size() + unit.MessageId.size() + unit.FromAddress.size()
                               + unit.FromName.size() + unit.SenderAddress.size() + unit.SenderName.size()
                               + unit.Subject.size() + unit.Body.size() + unit.Attachments.size()
                               + unit.MessageType.size() + unit.Category.size() + 40;
    return RecordLineWriter(expected)
        .multiLineField(unit.Source)
        .field(unit.MessageId)
        .field(unit.FromAddress)
        .multiLineField(unit.FromName)
        .field(unit.SenderAddress)
        .multiLineField(unit.SenderName)
        .multiLineField(unit.Subject)
        .field(FormatRecordDate(unit.Date))
        .multiLineField(unit.Body)
        .field(unit.Attachments)
        .field(unit.Reserved1)
        .field(unit.MessageType)
        .field(unit.Reserved2)
        .field(unit.Category)
        .line();
}

bool StrToMailUnit(TMailUnit& unit, const QString& line)
{
    const SplitFields split = SplitRecordLine(line);
    if (!split.complete)
        return false;
    // Fields past the fourteenth are ignored.
    if (split.fields.size() < 14)
        return true;
    const QStringList& f = split.fields;
    unit.Source = f[0];
    unit.MessageId = f[1];
    unit.FromAddress = f[2];
    unit.FromName = f[3];
    unit.SenderAddress = f[4];
    unit.SenderName = f[5];
    unit.Subject = f[6];
    bool ok = false;
    const QDateTime date = ParseRecordDate(f[7], &ok);
    // An empty Date field ends here too. The date is read into a local first, so unit.Date keeps
    // its old value when this throws.
    if (!ok)
        throw QuilletError(QStringLiteral("The Date field '%1' is not a valid date and time").arg(f[7]));
    unit.Date = date;
    unit.Body = f[8];
    unit.Attachments = f[9];
    unit.Reserved1 = f[10];
    unit.MessageType = f[11];
    unit.Reserved2 = f[12];
    unit.Category = f[13];
    return true;
}
