#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// Category codes of a sorted message.
inline const QString CategoryClean = QStringLiteral("clean");
inline const QString CategoryListed = QStringLiteral("listed");
inline const QString CategorySpam = QStringLiteral("spam");

// The zero date: the day count 0 of a date-time value.
QDateTime ZeroDate();

// One message, as read from a source, sorted, kept on hold or sent.
struct TMailUnit
{
    QString Source;
    QString MessageId;
    QString FromAddress;
    QString FromName;
    QString SenderAddress;
    QString SenderName;
    QString Subject;
    QDateTime Date = ZeroDate();
    QString Body;
    QString Attachments;
    QString Reserved1; // the id of the POP3 source the message came from; empty in older lines
    QString MessageType;
    QString Reserved2; // the POP3 server's unique id (UIDL) of the message; empty when it gave none
    QString Category;

    bool operator==(const TMailUnit&) const = default;
};
// Its fields are all relocatable: a growing list moves its messages as bytes.
Q_DECLARE_TYPEINFO(TMailUnit, Q_RELOCATABLE_TYPE);

// An ordered list that owns its messages, in the order they were read.
using TMailUnitList = QList<TMailUnit>;

QString MailUnitToStr(const TMailUnit& unit);
// Fills unit from a line. False for an empty or incomplete line (unit unchanged); true but
// unchanged for fewer than 14 fields. A Date that reads in no form throws QuilletError after
// fields 1 to 7 are assigned.
bool StrToMailUnit(TMailUnit& unit, const QString& line);

// The fixed date form of a message line, and the reader of every form a line may hold.
QString FormatRecordDate(const QDateTime& date);
QDateTime ParseRecordDate(const QString& text, bool* ok);
// The fixed form "yyyy-MM-dd[ hh:mm:ss]" alone, as written, without the general parser: false
// for any other text.
bool ReadFixedRecordDate(QStringView text, QDateTime& date);
