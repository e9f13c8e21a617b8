#pragma once
#include "records/MessageRecord.h"
#include "records/TMailUnit.h"
#include <QList>
#include <QString>
#include <QStringList>

// One row of a message list view, made by the row rule.
struct MessageRow
{
    QString from;
    QString subject;
    QString time;            // time of day only, in the long time format
    bool attachment = false; // paper clip: Attachments is not blank
};

MessageRow MakeRow(const TMailUnit& unit);

// The rows of messages; a record whose line does not read repeats the row before it. A date
// that cannot be read throws QuilletError; rows then holds the rows before that record.
void MakeRows(const MessageRecordList& messages, QList<MessageRow>& rows);

// The time of day of date in the system's long time format, without a time zone.
QString LongTimeText(const QDateTime& date);

// The text of the From box: the name, and the address after "  :: " when it is not blank.
QString FromBoxText(const TMailUnit& unit);
