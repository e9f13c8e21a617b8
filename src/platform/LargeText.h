#pragma once
#include <QByteArray>
#include <QString>

// A mail body may be tens of megabytes. Converting it whole holds it twice, once as the source
// and once as the result, and a text is two bytes a character. These convert in slices and give
// the source's memory back as it is read, so the two are never both whole in memory.
namespace LargeText {

// Bytes converted at a time; a source smaller than this is converted in one piece.
inline constexpr qsizetype Slice = qsizetype(1) << 20;

// Where the slice of UTF-8 bytes that begins at `at` ends: a slice long, but never inside a
// character, so that each slice can be decoded on its own.
qsizetype utf8SliceEnd(const char* bytes, qsizetype size, qsizetype at);

// Gives a block of memory back to the system as it is read from front to back, when its owner
// will only free it afterwards: the pages read as zeros from then on. Only whole pages inside the
// block go, so the allocator's own records before and after it stay intact.
class ScrapBehind
{
public:
    ScrapBehind(const void* begin, bool enabled);
    void readTo(const void* position); // the pages wholly before position go back

private:
    quintptr m_done; // the first page not given back yet
    bool m_enabled;
};

// The text as UTF-8; text is left empty, and its memory goes back as it is encoded when nothing
// else shares it.
QByteArray toUtf8(QString&& text);

// UTF-8 bytes as text. The bytes must be the caller's to scrap: their pages are given back as
// they are decoded, and they read as zeros afterwards.
QString fromUtf8Scrapping(char* bytes, qsizetype size);

} // namespace LargeText
