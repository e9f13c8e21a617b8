// The notification template engine: input is "name\nvalue\ntemplate". Every template ends, the
// result grows by at most one value per block, and it equals a plain restatement of the rule:
// from where the last block ended, the next opening marker and the first closing marker after
// it make a block; text between blocks and anything after the last one is kept as it is.
#include "settings/NotificationTemplate.h"

#include <cstdlib>

namespace {

QString restated(const QString& text, const QString& name, const QString& value)
{
    const QString open = QStringLiteral("<!vrsolo=") + name + u'>';
    const QString close = QStringLiteral("</!vrsolo=") + name + u'>';
    QString result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype openAt = text.indexOf(open, pos);
        const qsizetype closeAt = openAt < 0 ? -1 : text.indexOf(close, openAt + open.size());
        if (closeAt < 0)
            break;
        const QString inner = text.mid(openAt + open.size(), closeAt - openAt - open.size());
        const qsizetype placeholder = inner.indexOf(TemplatePlaceholder);
        result += text.mid(pos, openAt - pos);
        if (inner.isEmpty())
            result += value;
        else if (placeholder >= 0)
            result += inner.left(placeholder) + value + inner.mid(placeholder + TemplatePlaceholder.size());
        else
            result += inner;
        pos = closeAt + close.size();
    }
    return result + text.mid(pos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = input.section(QLatin1Char('\n'), 0, 0);
    const QString value = input.section(QLatin1Char('\n'), 1, 1);
    const QString text = input.section(QLatin1Char('\n'), 2);
    const QString result = ApplyTemplate(text, name, value);
    const qsizetype markers = QStringLiteral("<!vrsolo=></!vrsolo=>").size() + 2 * name.size();
    if (result.size() > text.size() + text.size() / markers * value.size())
        std::abort(); // more than one value per block
    if (result != restated(text, name, value))
        std::abort();
    return 0;
}
