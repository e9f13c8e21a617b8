// Lines of generalset.vdb, dbemail.vdb and pop3.vdb: settings are found and replaced by key,
// secure-list lines split and rebuilt, source lines parsed (a bad Port is the one error).
#include "records/QuilletError.h"
#include "records/RPOP3Host.h"
#include "records/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Any text may follow a per-source key as the source's id.
    const SourceSettingKey& perSource = *SettingKeys::PerSource[size ? data[0] % SettingKeys::PerSource.size() : 0];
    const SettingName key = perSource.forSource(lines.value(0).section(QLatin1Char('='), 0, 0));
    GetSetting(lines, key);
    SetSetting(lines, key, QStringLiteral("v"));
    if (GetSetting(lines, key) != QLatin1String("v"))
        std::abort();
    for (const QString& line : lines) {
        const QString rebuilt = MakeSecureLine(SecureAddress(line), SecureName(line));
        if (rebuilt.contains(QLatin1Char('\n')) || rebuilt.contains(QLatin1Char('\r')))
            std::abort();
        RPOP3Host host;
        try {
            StrToPOP3Host(line, host, 1);
        } catch (const QuilletError&) {
        }
    }
    return 0;
}
