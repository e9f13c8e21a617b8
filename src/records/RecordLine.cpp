#include "records/RecordLine.h"

#include <QRandomGenerator>

QString JoinPath(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || !folder.endsWith(QLatin1Char('/')))
        return folder + QLatin1Char('/') + fileName;
    return folder + fileName;
}

QString RandomLetters(int count)
{
    QString result;
    if (count <= 0)
        return result;
    result.reserve(count);
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i)
        result += QChar(u'a' + random->bounded(26));
    return result;
}

QString ReplaceAll(const QString& source, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return source;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = source.indexOf(find); at >= 0; at = source.indexOf(find, from)) {
        result += QStringView(source).mid(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += QStringView(source).mid(from);
    return result;
}

SplitFields SplitRecordLine(const QString& line)
{
    SplitFields out;
    if (line.isEmpty() || !line.endsWith(FieldSeparator))
        return out;
    static const QString lineBreak = QStringLiteral("\r\n");
    qsizetype from = 0;
    while (from < line.size()) {
        const qsizetype at = line.indexOf(FieldSeparator, from);
        QString field = line.mid(from, at - from);
        if (field.contains(LineBreakMark))
            field.replace(LineBreakMark, lineBreak);
        out.fields.append(std::move(field));
        from = at + 1;
    }
    out.complete = true;
    return out;
}

namespace {

// Characters that would split or cut a record when it is read back.
bool breaksRecord(QChar c)
{
    return c == FieldSeparator || c == LineBreakMark || c == QChar(0);
}

} // namespace

RecordLineWriter& RecordLineWriter::field(const QString& value)
{
    m_line.reserve(m_line.size() + value.size() + 1);
    for (QChar c : value)
        m_line += (breaksRecord(c) || c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    m_line += FieldSeparator;
    return *this;
}

RecordLineWriter& RecordLineWriter::multiLineField(const QString& value)
{
    m_line.reserve(m_line.size() + value.size() + 1);
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            if (i + 1 < n && value[i + 1] == u'\n')
                ++i;
            m_line += LineBreakMark;
        } else if (c == u'\n') {
            m_line += LineBreakMark;
        } else {
            m_line += breaksRecord(c) ? QChar(u' ') : c;
        }
    }
    m_line += FieldSeparator;
    return *this;
}
