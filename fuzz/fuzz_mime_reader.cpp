// Any bytes as a message: the MIME reader never fails and never loses the message, and reads
// it alike whichever way it is handed over.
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
    // Handed over, the message is freed before its body becomes text: the same fields still.
    const MimeContent given = ReadMimeMessage(QByteArray(raw));
    MimeBuffer moved;
    moved.append(raw.constData(), raw.size());
    const MimeContent givenBuffer = ReadMimeMessage(std::move(moved));
    for (const MimeContent* other : {&given, &givenBuffer}) {
        if (other->body != content.body || other->subject != content.subject || other->messageId != content.messageId)
            std::abort();
    }
    return 0;
}
