#pragma once
#include <QByteArray>
#include <QString>

// A mail body may be tens of megabytes. Converting it whole holds it twice, once as the source
// and once as the result, and a text is two bytes a character. These take the source as their
// own and convert it a slice at a time from its end, shrinking it as they go, so that the two
// are never both whole in memory. A source shared with anyone else is converted whole.
namespace LargeText {

// Bytes converted at a time; a source smaller than this is converted in one piece.
inline constexpr qsizetype Slice = qsizetype(1) << 20;

// The text as UTF-8; text is left empty.
QByteArray toUtf8(QString&& text);

// UTF-8 bytes as text; bytes are left empty.
QString fromUtf8(QByteArray&& bytes);

} // namespace LargeText
