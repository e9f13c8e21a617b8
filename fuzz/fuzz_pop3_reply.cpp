// POP3 replies as a server may send them, cut into pieces where the first bytes say: lines and
// dot-terminated bodies never break their limits, whatever arrives.
#include "mailaccess/MimeReader.h"
#include "mailaccess/Pop3ReplyReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype piece = data[0] % 16 + 1;
    const bool bodies = data[1] & 1;
    data += 2;
    size -= 2;
    constexpr qsizetype maxLine = 64, limit = 256, maxSeen = 1024;
    Pop3ReplyReader reader(maxLine);
    MimeBuffer out;
    Pop3ReplyReader::Body body;
    for (size_t fed = 0; fed < size;) {
        const size_t n = std::min(size - fed, size_t(piece));
        reader.append(reinterpret_cast<const char*>(data) + fed, qsizetype(n));
        fed += n;
        for (;;) {
            Pop3ReplyReader::Step step;
            if (bodies) {
                step = reader.readBody(&out, limit, maxSeen, body);
                if (out.size() > limit)
                    std::abort();
                if (step == Pop3ReplyReader::Step::Item) {
                    body = {};
                    out.release();
                }
            } else {
                QByteArray line;
                step = reader.readLine(line);
                if (line.size() > maxLine || line.contains('\n'))
                    std::abort();
            }
            if (step == Pop3ReplyReader::Step::TooLong)
                return 0; // the connection would end here
            if (step == Pop3ReplyReader::Step::NeedMore)
                break;
        }
        if (bodies && reader.buffered() > maxLine + piece)
            std::abort(); // a body never holds more than a line plus the last piece
    }
    return 0;
}
