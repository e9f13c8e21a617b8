#include "LargeText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace LargeText {

namespace {

// Converts source into a result of type Out a slice at a time. A first pass measures each
// slice's result; then, from the end, each slice is converted into a scratch buffer used over
// and over, copied to its place in the result, and cut off source (shrinking a large block
// hands its tail back to the system). The result's pages are touched only as they are written,
// so source and result are never both whole in memory, and no slice is left to the allocator.
// sliceStart(data, end) is where the slice that ends at end may begin; convert(scratch, data,
// size) writes the slice's result to scratch and returns its end.
template <typename Out, typename In, typename Unit, typename SliceStart, typename Convert>
Out convertFromTheEnd(In& source, SliceStart sliceStart, Convert convert)
{
    std::vector<qsizetype> begins; // from the last slice to the first
    std::vector<qsizetype> sizes;
    std::vector<Unit> scratch(size_t(Slice) * 3 + 4);
    qsizetype total = 0;
    for (qsizetype end = source.size(); end > 0;) {
        const qsizetype begin = sliceStart(source.constData(), end);
        const qsizetype size = convert(scratch.data(), source.constData() + begin, end - begin) - scratch.data();
        begins.push_back(begin);
        sizes.push_back(size);
        total += size;
        end = begin;
    }
    Out out(total, Qt::Uninitialized);
    auto* to = out.data() + total;
    for (size_t i = 0; i < begins.size(); ++i) {
        const qsizetype end = source.size();
        convert(scratch.data(), source.constData() + begins[i], end - begins[i]);
        to -= sizes[i];
        std::copy(scratch.data(), scratch.data() + sizes[i], to);
        source.truncate(begins[i]);
        source.squeeze();
    }
    source = In();
    return out;
}

} // namespace

QByteArray toUtf8(QString&& text)
{
    QString held = std::move(text);
    text = QString();
    if (held.size() <= Slice || !held.isDetached())
        return held.toUtf8();
    return convertFromTheEnd<QByteArray, QString, char>(
        held,
        [](const QChar* units, qsizetype end) {
            qsizetype begin = std::max<qsizetype>(0, end - Slice);
            if (begin > 0 && units[begin].isLowSurrogate())
                --begin; // a surrogate pair stays in one slice
            return begin;
        },
        [](char* to, const QChar* units, qsizetype size) {
            QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            return encoder.appendToBuffer(to, QStringView(units, size));
        });
}

QString fromUtf8(QByteArray&& bytes)
{
    QByteArray held = std::move(bytes);
    bytes = QByteArray();
    if (held.size() <= Slice || !held.isDetached())
        return QString::fromUtf8(held);
    return convertFromTheEnd<QString, QByteArray, QChar>(
        held,
        [](const char* data, qsizetype end) {
            qsizetype begin = std::max<qsizetype>(0, end - Slice);
            for (int back = 0; back < 3 && begin > 0 && (uchar(data[begin]) & 0xC0) == 0x80; ++back)
                --begin; // a continuation byte: the character began before
            return begin;
        },
        [](QChar* to, const char* data, qsizetype size) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            return decoder.appendToBuffer(to, QByteArrayView(data, size));
        });
}

} // namespace LargeText
