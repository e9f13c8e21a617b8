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
    // The writer turns NULs and line breaks in single-line fields into blanks, by design.
    const auto blanked = [](QString text) {
        for (QChar& c : text)
            if (c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        return text;
    };
    for (const auto field : {&TMailUnit::MessageId, &TMailUnit::Category, &TMailUnit::Reserved1})
        if (again.*field != blanked(unit.*field))
            std::abort();
    return 0;
}
