/*
 * Converts between stored text lines and message records, taking care that a line it cannot
 * reproduce is written back as it was. ReadMessageRecords() parses each line and keeps the
 * original text where needed, and MessageRecordLine() chooses between that text and a newly built
 * line. RecordOf() serves messages that did not come from a line: it gives them the values they
 * would have after being written and read again. The load and save functions join this to the
 * store file.
 */
#include "records/MessageRecord.h"

#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/Store.h"

namespace {

constexpr int MessageFieldCount = 14;

// A field as its line reads back: what RecordLineWriter writes, then SplitRecordLine restores.
QString readBack(const QString& value, bool multiLine)
{
    const auto breaks = [](QChar c) {
        return c == FieldSeparator || c == LineBreakMark || c.isNull() || c == u'\r' || c == u'\n';
    };
    // Nearly every field reads back as it is, a body included once its line breaks are CR LF
    // already: then it is scanned once and not copied. Every mark is below 14.
    const QChar* text = value.constData();
    const qsizetype size = value.size();
    qsizetype first = 0;
    for (; first < size; ++first) {
        const QChar c = text[first];
        if (c.unicode() > 13 || !breaks(c))
            continue;
        // In a multi-line field a CR LF pair is already in its final form, so both characters are
        // passed over; a lone CR or LF ends the scan.
        if (multiLine && c == u'\r' && first + 1 < size && text[first + 1] == u'\n') {
            ++first;
            continue;
        }
        break;
    }
    if (first == size)
        return value;
    QString out;
    out.reserve(size + 16);
    out.append(QStringView(text, first));
    for (qsizetype i = first; i < size; ++i) {
        const QChar c = text[i];
        if (!breaks(c)) {
            out += c;
        } else if (multiLine && (c == u'\r' || c == u'\n')) {
            // Each break becomes one CR LF, and the LF of a pair is skipped so that it does not
            // count twice: "a\nb" and "a\r\nb" both give "a\r\nb".
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
        } else {
            // Separators, break marks and nulls become one space each, as do breaks in a
            // single-line field, where "a\r\nb" ends up with two spaces.
            out += u' ';
        }
    }
    return out;
}

} // namespace

void MessageRecord::requireDate() const
{
    if (!dateError.isEmpty())
        throw QuilletError(dateError);
}

MessageRecord RecordOf(const TMailUnit& message)
{
    MessageRecord record;
    TMailUnit& u = record.unit;
    u.Source = readBack(message.Source, true);
    u.MessageId = readBack(message.MessageId, false);
    u.FromAddress = readBack(message.FromAddress, false);
    u.FromName = readBack(message.FromName, true);
    u.SenderAddress = readBack(message.SenderAddress, false);
    u.SenderName = readBack(message.SenderName, true);
    u.Subject = readBack(message.Subject, true);
    bool ok = false;
    // Formatting and parsing drops whatever the stored date format cannot hold. A date that does
    // not survive the trip is kept as given.
    const QDateTime date = ParseRecordDate(FormatRecordDate(message.Date), &ok);
    u.Date = ok ? date : message.Date;
    u.Body = readBack(message.Body, true);
    u.Attachments = readBack(message.Attachments, false);
    u.Reserved1 = readBack(message.Reserved1, false);
    u.MessageType = readBack(message.MessageType, false);
    u.Reserved2 = readBack(message.Reserved2, false);
    u.Category = readBack(message.Category, false);
    return record;
}

MessageRecordList ReadMessageRecords(const QStringList& lines)
{
    MessageRecordList records;
    records.reserve(lines.size());
    TMailUnit scratch;
    for (const QString& line : lines) {
        MessageRecord record;
        const SplitFields split = SplitRecordLine(line);
        record.reads = split.complete && split.fields.size() >= MessageFieldCount;
        try {
            StrToMailUnit(scratch, line);
        } catch (const QuilletError& e) {
            // The error is stored, not passed on, so one bad date does not stop the whole list
            // from loading; requireDate() throws it once the date is needed.
            record.dateError = e.message();
        }
        record.unit = scratch;
        // Building the line again and comparing finds any difference the parser let through. When
        // the two are equal the text is not kept, which avoids holding each message twice.
        if (!record.reads || !record.dateError.isEmpty() || MailUnitToStr(scratch) != line)
            record.keptLine = line;
        records.append(std::move(record));
    }
    return records;
}

QString MessageRecordLine(const MessageRecord& record)
{
    // While keptLine is set, changes to unit do not reach the written line. A record that did not
    // read gives keptLine even when it is empty, so an empty line stays an empty line.
    return record.keptLine.isEmpty() && record.reads ? MailUnitToStr(record.unit) : record.keptLine;
}

QStringList MessageRecordLines(const MessageRecordList& records)
{
    QStringList lines;
    lines.reserve(records.size());
    for (const MessageRecord& record : records)
        lines.append(MessageRecordLine(record));
    return lines;
}

bool LoadMessageStore(const QString& path, MessageRecordList& records)
{
    QStringList lines;
    // On failure the caller's records stay as they were.
    if (!LoadStore(path, lines))
        return false;
    records = ReadMessageRecords(lines);
    return true;
}

void SaveMessageStore(const QString& path, const MessageRecordList& records)
{
    SaveStore(path, MessageRecordLines(records));
}
