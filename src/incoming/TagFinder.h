#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// Finds whether any of many texts occurs in a text, in one pass over it: candidates are
// picked by their first two characters (a bit set, then a table), so the cost per message
// barely grows with the number of earlier tags. Exact, case-sensitive; empty texts are ignored.
class TagFinder
{
public:
    explicit TagFinder(const QStringList& tags);

    bool isEmpty() const { return m_tags.isEmpty(); }
    bool foundIn(QStringView text) const;

private:
    static quint32 pairKey(char16_t first, char16_t second) { return (quint32(first) << 16) | second; }
    static quint32 pairBit(char16_t first, char16_t second) { return (first * 0x9E3Bu ^ second) & 0xFFFFu; }

    QStringList m_tags;
    QList<QChar> m_singles;             // one-character tags
    std::vector<quint64> m_bits;        // pairBit of every longer tag's first two characters
    QHash<quint32, QList<int>> m_pairs; // pairKey -> indexes into m_tags
};
