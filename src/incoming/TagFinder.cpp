/*
 * Sorts the tags by length when built: one-character tags are searched for directly, longer ones
 * are filed under their first two characters. foundIn tries the single characters first, then
 * walks the text pair by pair and stops at the first match.
 */
#include "incoming/TagFinder.h"

TagFinder::TagFinder(const QStringList& tags) : m_bits(65536 / 64, 0)
{
    for (const QString& tag : tags) {
        if (tag.isEmpty())
            continue;
        if (tag.size() == 1) {
            m_singles.append(tag.front());
            m_tags.append(tag);
            continue;
        }
        const char16_t a = tag.at(0).unicode();
        const char16_t b = tag.at(1).unicode();
        const quint32 bit = pairBit(a, b);
        m_bits[bit / 64] |= quint64(1) << (bit % 64);
        m_pairs[pairKey(a, b)].append(int(m_tags.size()));
        m_tags.append(tag);
    }
}

bool TagFinder::foundIn(QStringView text) const
{
    for (QChar single : m_singles)
        if (text.contains(single))
            return true;
    if (m_pairs.isEmpty())
        return false;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const quint32 bit = pairBit(p[i], p[i + 1]);
        // A clear bit proves that no tag starts with this pair; a set one may come from another
        // pair with the same 16-bit value, so the table decides.
        if (!(m_bits[bit / 64] & (quint64(1) << (bit % 64))))
            continue;
        const auto it = m_pairs.constFind(pairKey(p[i], p[i + 1]));
        if (it == m_pairs.cend())
            continue;
        for (int index : *it)
            if (text.sliced(i).startsWith(m_tags.at(index)))
                return true;
    }
    return false;
}
