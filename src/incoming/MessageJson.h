#pragma once
// One message as one line of JSON, for the headless check's --json output.
#include "records/TMailUnit.h"

#include <QByteArray>
#include <QIODevice>

// Writes the message as one compact JSON object and a line feed: the keys category, source,
// message_id, from_address, from_name, sender_address, sender_name, subject, date (local,
// "yyyy-MM-ddTHH:mm:ss"), body and attachments, in the same form QJsonDocument writes them. The
// text is escaped and encoded in slices, so a large body is never held a second time, whole,
// as JSON. False when the device refuses a write.
bool WriteMessageJson(QIODevice& out, const TMailUnit& unit);
