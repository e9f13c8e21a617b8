#pragma once
#include "records/TMailUnit.h"
#include <QList>
#include <QString>
#include <QStringList>

// One message of a list that a view shows: a category of the last check or the mail on hold.
// The lists hold these; message lines exist only where a store is read or written.
struct MessageRecord
{
    TMailUnit unit;
    // A store line that writing unit would not give back byte for byte (an older date form, a
    // short or damaged line): saving writes it again as it was read. Empty otherwise.
    QString keptLine;
    // Why the line does not read as a message: its date. Empty when the date reads.
    QString dateError;
    // False for an empty, incomplete or short line: unit then repeats the message before it, as
    // in every reader of a list of lines.
    bool reads = true;

    bool operator==(const MessageRecord&) const = default;
    // Throws QuilletError with dateError, for a command that needs the message.
    void requireDate() const;
};
Q_DECLARE_TYPEINFO(MessageRecord, Q_RELOCATABLE_TYPE);

using MessageRecordList = QList<MessageRecord>;

// A message as its list keeps it: every field as its line would read back (record marks and
// line breaks of one-line fields as blanks, line breaks as CR LF, the date to the second).
MessageRecord RecordOf(const TMailUnit& message);

// The records of store lines, read one after another into one scratch unit. Never throws: a
// date that does not read is kept in its record's dateError.
MessageRecordList ReadMessageRecords(const QStringList& lines);
// The store line of a record: its kept line, or its unit's line.
QString MessageRecordLine(const MessageRecord& record);
QStringList MessageRecordLines(const MessageRecordList& records);

// LoadStore and SaveStore for a store of message lines (records/Store.h).
bool LoadMessageStore(const QString& path, MessageRecordList& records);
void SaveMessageStore(const QString& path, const MessageRecordList& records);
