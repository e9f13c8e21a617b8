#include "LargeText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace LargeText {

namespace {
quintptr pageSize()
{
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    return page;
}
} // namespace

ScrapBehind::ScrapBehind(const void* begin, bool enabled)
    : m_done((quintptr(begin) + pageSize() - 1) & ~(pageSize() - 1)), m_enabled(enabled)
{
}

void ScrapBehind::readTo(const void* position)
{
    const quintptr to = quintptr(position) & ~(pageSize() - 1);
    if (m_enabled && to > m_done) {
        madvise(reinterpret_cast<void*>(m_done), to - m_done, MADV_DONTNEED);
        m_done = to;
    }
}

qsizetype utf8SliceEnd(const char* bytes, qsizetype size, qsizetype at)
{
    qsizetype end = std::min(size, at + Slice);
    for (int back = 0; back < 3 && end < size && (uchar(bytes[end]) & 0xC0) == 0x80; ++back)
        --end; // a continuation byte: the character began before
    return end;
}

QByteArray toUtf8(QString&& text)
{
    QString held = std::move(text);
    text = QString();
    const qsizetype size = held.size();
    if (size <= Slice || !held.isDetached())
        return held.toUtf8();
    const char16_t* units = reinterpret_cast<const char16_t*>(held.constData());
    qsizetype bytes = 0; // an upper bound: a pair of surrogates takes four, a lone one at most three
    for (qsizetype i = 0; i < size; ++i)
        bytes += units[i] < 0x80 ? 1 : units[i] < 0x800 ? 2 : 3;
    QByteArray out(bytes, Qt::Uninitialized);
    char* to = out.data();
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    ScrapBehind scrap(units, true);
    for (qsizetype at = 0; at < size;) {
        qsizetype end = std::min(size, at + Slice);
        if (end < size && QChar::isLowSurrogate(units[end]))
            --end; // a surrogate pair stays in one slice
        to = encoder.appendToBuffer(to, QStringView(units + at, end - at));
        scrap.readTo(units + end);
        at = end;
    }
    out.truncate(to - out.constData());
    return out;
}

QString fromUtf8Scrapping(char* bytes, qsizetype size)
{
    if (size <= Slice)
        return QString::fromUtf8(bytes, size);
    QString text(size, Qt::Uninitialized); // never more characters than bytes
    QChar* to = text.data();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    ScrapBehind scrap(bytes, true);
    for (qsizetype at = 0; at < size;) {
        const qsizetype end = utf8SliceEnd(bytes, size, at);
        to = decoder.appendToBuffer(to, QByteArrayView(bytes + at, end - at));
        scrap.readTo(bytes + end);
        at = end;
    }
    text.truncate(to - text.constData());
    if (text.capacity() > text.size() + text.size() / 4 + 64)
        text.squeeze(); // text of several bytes a character: give back the room set aside
    return text;
}

} // namespace LargeText
