/*
 * Builds and takes apart the one-line records of the stores, with helpers for paths, random
 * letters and text. RecordLineWriter cleans each value through appendCleaned and ends it with a
 * separator; SplitRecordLine cuts at those separators and turns each line break mark back into CR
 * LF. A multi-line value therefore returns with its line breaks unified, and a replaced character
 * stays a blank.
 */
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

QString ReplaceAll(QStringView source, QStringView find, QStringView replacement)
{
    // An empty find counts as absent; searching for it would match everywhere and never move on.
    const qsizetype count = find.isEmpty() ? 0 : source.count(find);
    if (count == 0)
        return source.toString();
    // One allocation: growing piece by piece would copy a large text again and again.
    QString result;
    // For "a", a mark and "b", with CR LF replacing the mark, this reserves 3 + 1 * (2 - 1) = 4
    // characters.
    result.reserve(source.size() + count * (replacement.size() - find.size()));
    qsizetype from = 0;
    for (qsizetype at = source.indexOf(find); at >= 0; at = source.indexOf(find, from)) {
        result += source.sliced(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += source.sliced(from);
    return result;
}

SplitFields SplitRecordLine(const QString& line)
{
    SplitFields out;
    if (line.isEmpty() || !line.endsWith(FieldSeparator))
        return out;
    qsizetype from = 0;
    while (from < line.size()) {
        // This finds a separator each time, since the line was checked to end with one. Two
        // separators in a row give an empty field, so positions hold.
        const qsizetype at = line.indexOf(FieldSeparator, from);
        out.fields.append(
            ReplaceAll(QStringView(line).sliced(from, at - from), QStringView(&LineBreakMark, 1), u"\r\n"));
        from = at + 1;
    }
    out.complete = true;
    return out;
}

namespace {

// Characters that would split or cut a record when it is read back.
bool breaksRecord(char16_t c)
{
    return c == FieldSeparator || c == LineBreakMark || c == 0 || c == u'\r' || c == u'\n';
}

// Appends value to line, copying the runs between the characters that break a record in
// one piece and handing each such character to special.
template <typename Special>
void appendCleaned(QString& line, const QString& value, Special special)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(value.constData());
    const qsizetype n = value.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!breaksRecord(data[i]))
            continue;
        line.append(QStringView(data + run, i - run));
        // special returns the index of the last character it used up, and copying resumes after
        // it. For "a", CR, LF, "b" in a multi-line field it gets 1 and returns 2, so the next run
        // starts at "b".
        i = special(line, data, n, i);
        run = i + 1;
    }
    line.append(QStringView(data + run, n - run));
    line += FieldSeparator;
}

} // namespace

RecordLineWriter& RecordLineWriter::field(const QString& value)
{
    appendCleaned(m_line, value, [](QString& line, const char16_t*, qsizetype, qsizetype i) {
        line += QChar(u' ');
        return i;
    });
    return *this;
}

RecordLineWriter& RecordLineWriter::multiLineField(const QString& value)
{
    appendCleaned(m_line, value, [](QString& line, const char16_t* data, qsizetype n, qsizetype i) {
        if (data[i] == u'\r' || data[i] == u'\n') {
            line += LineBreakMark;
            // CR LF is one line break, so its LF is skipped here; otherwise it would add a second
            // mark.
            if (data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n')
                ++i;
        } else {
            line += QChar(u' ');
        }
        return i;
    });
    return *this;
}

QString OneLineText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        // Each character is replaced in place by one blank, so the length and all positions in the
        // text stay the same.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return line;
}
