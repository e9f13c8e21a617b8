// An mbox spool: its messages cover the data end to end, in order, each from a "From " line;
// every "From " line's date is read without fault; unquoting shortens only quoted lines.
#include "mailaccess/MboxStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray mbox(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<MboxStore::Message> messages = MboxStore::scan(mbox);
    qint64 at = messages.isEmpty() ? mbox.size() : messages.first().offset;
    for (const MboxStore::Message& m : messages) {
        if (m.offset != at || m.length <= 0 || !mbox.mid(m.offset, 5).startsWith("From "))
            std::abort();
        at += m.length;
        const qsizetype end = mbox.indexOf('\n', m.offset);
        MboxStore::fromLineDate(mbox.mid(m.offset, (end < 0 ? mbox.size() : end) - m.offset));
    }
    // Unquoting takes one ">" off a line and nothing else.
    const QByteArray plain = MboxStore::unquoteFrom(mbox);
    if (MboxStore::quotesFrom(mbox) != (plain.size() < mbox.size())
        || plain.size() < mbox.size() - mbox.count('\n') - 1)
        std::abort();
    if (at != mbox.size())
        std::abort();
    return 0;
}
