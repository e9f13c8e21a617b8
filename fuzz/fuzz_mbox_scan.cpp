// An mbox spool: its messages cover the data end to end, in order, each from a "From " line;
// every "From " line's date is read without fault.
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
    if (at != mbox.size())
        std::abort();
    return 0;
}
