#pragma once
#include <QString>
#include <QStringList>

// Ends every field of a record line, the last one included.
inline constexpr QChar FieldSeparator{3};
// Stands for one line break inside a multi-line field.
inline constexpr QChar LineBreakMark{4};

// The path of fileName inside folder; a separator is added when folder lacks one.
QString JoinPath(const QString& folder, const QString& fileName);
// count random letters from a to z; empty for count <= 0.
QString RandomLetters(int count);
// source with every occurrence of find replaced; replacements are never searched again.
QString ReplaceAll(QStringView source, QStringView find, QStringView replacement);

// The fields of a record line with their line breaks restored. complete is false for an empty
// line and for one whose last field lacks its separator; fields is then empty.
struct SplitFields
{
    bool complete = false;
    QStringList fields;
};
SplitFields SplitRecordLine(const QString& line);

// A field the user types that is kept on one line (a name, a host, a tag, an address): every
// control character (line breaks, NULs and the record marks among them) and every line or
// paragraph separator becomes a blank. Entry fields show this while the user types, so what is
// stored is what was seen.
QString OneLineText(const QString& text);

// Builds a record line field by field, keeping each record on one line: separators, marks
// and NULs in a value become blanks, and so do line breaks in single-line fields; in
// multi-line fields every line break (CR LF, lone CR, lone LF) becomes LineBreakMark.
class RecordLineWriter
{
public:
    explicit RecordLineWriter(qsizetype expectedSize = 0) { m_line.reserve(expectedSize); }
    RecordLineWriter& field(const QString& value);
    RecordLineWriter& multiLineField(const QString& value);
    QString line() const { return m_line; }

private:
    QString m_line;
};
