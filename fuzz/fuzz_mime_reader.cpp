// Any bytes as a message: the MIME reader never fails and never loses the message.
#include "mailaccess/MimeReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const MimeContent content = ReadMimeMessage(raw);
    if (content.body.contains(QChar(0)))
        std::abort(); // a NUL would cut the body where it travels as C text
    MimeBuffer buffer;
    buffer.append(raw.constData(), raw.size());
    const MimeContent again = ReadMimeMessage(buffer);
    if (again.body != content.body || again.subject != content.subject || again.fromAddress != content.fromAddress)
        std::abort(); // both ways in read the same message alike
    return 0;
}
