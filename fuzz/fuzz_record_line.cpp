// A record line as read from msgstore.vdb: reading never fails but for the Date field, and a
// unit written back is one line that reads back to the same text fields.
#include "records/QuilletError.h"
#include "records/RecordLine.h"
#include "records/TMailUnit.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    SplitRecordLine(line);
    TMailUnit unit;
    try {
        StrToMailUnit(unit, line);
    } catch (const QuilletError&) {
        return 0; // an unreadable Date ends the command, as the format says
    }
    const QString written = MailUnitToStr(unit);
    if (written.contains(QLatin1Char('\r')) || written.contains(QLatin1Char('\n')) || !written.endsWith(FieldSeparator))
        std::abort();
    TMailUnit again;
    StrToMailUnit(again, written);
    if (again.MessageId != unit.MessageId || again.Category != unit.Category || again.Reserved1 != unit.Reserved1)
        std::abort();
    return 0;
}
