/*
 * Reads a template file into text with uniform line ends and fills its named blocks. ReadTextFile
 * decodes the bytes and rewrites the line ends; ApplyTemplate then makes one forward pass for one
 * block name, so a template with several names needs one call for each. The two functions share no
 * state, and both report trouble by throwing QuilletError, without returning a partial text.
 */
#include "settings/NotificationTemplate.h"
#include "records/QuilletError.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Latin-1 gives every byte a character, so the fallback cannot fail.
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// Every line followed by CR LF; a final line break adds no empty line.
QString withCrLfLines(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        result.append(QStringView(text).sliced(start, end - start));
        result.append(QLatin1String("\r\n"));
        // CR LF counts as one break: in "a\r\nb" end moves from 1 to 2 and the next line starts at
        // 3. Without this step an empty line would appear between a and b.
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

// Control characters count as blank too, so a file of nothing but line breaks is blank; a no-break
// space is not.
bool isBlank(const QString& text)
{
    for (const QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

} // namespace

QString ReadTextFile(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QuilletError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (file.size() > MaxTemplateFileSize)
        throw QuilletError(
            QStringLiteral("Cannot read %1: the file is larger than %2 KB.").arg(path).arg(MaxTemplateFileSize / 1024));
    const QByteArray bytes = file.read(MaxTemplateFileSize + 1);
    // A failed read also returns bytes, perhaps none, so only error() tells it from a short or
    // empty file.
    if (file.error() != QFileDevice::NoError)
        throw QuilletError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return withCrLfLines(decodeText(bytes));
}

// With name A and value v, "<!vrsolo=A>x%element%y</!vrsolo=A>" becomes "xvy".
QString ApplyTemplate(const QString& templateText, const QString& name, const QString& value)
{
    if (isBlank(templateText))
        return templateText;
    const QString open = QStringLiteral("<!vrsolo=") + name + u'>';
    const QString close = QStringLiteral("</!vrsolo=") + name + u'>';
    const QStringView text(templateText);

    QString result;
    result.reserve(std::min(text.size() + value.size(), MaxNotificationChars));
    const auto append = [&result](QStringView piece) {
        if (result.size() + piece.size() > MaxNotificationChars)
            throw QuilletError(QStringLiteral("The notification made from %1 would be longer than %2 characters: "
                                              "its blocks repeat the anti-spam tag too often.")
                                   .arg(NotificationFileName)
                                   .arg(MaxNotificationChars));
        result.append(piece);
    };
    // -2 means not searched yet and -1 means none left, which stays true for the rest of the pass.
    qsizetype pos = 0;
    // The next markers at or after pos; kept between rounds so that no text is searched twice.
    qsizetype openAt = -2, closeAt = -2;
    for (;;) {
        if (openAt != -1 && openAt < pos)
            openAt = text.indexOf(open, pos);
        if (openAt < 0)
            break;
        if (closeAt != -1 && closeAt < pos)
            closeAt = text.indexOf(close, pos);
        if (closeAt < 0)
            break;              // an opening marker without a closing one after it
        // openAt stays valid here unless pos has moved past it.
        if (closeAt < openAt) { // a stray closing marker stays in the text
            append(text.sliced(pos, closeAt + close.size() - pos));
            pos = closeAt + close.size();
            continue;
        }
        const qsizetype innerStart = openAt + open.size();
        // Possible only when the name itself contains "<"; the length of inner would otherwise be
        // negative.
        if (closeAt < innerStart) { // a closing marker overlapping the opening one
            closeAt = text.indexOf(close, innerStart);
            if (closeAt < 0)
                break;
        }
        const QStringView inner = text.sliced(innerStart, closeAt - innerStart);
        append(text.sliced(pos, openAt - pos));
        if (inner.isEmpty()) {
            append(value);
        } else if (const qsizetype at = inner.indexOf(TemplatePlaceholder); at >= 0) {
            append(inner.first(at));
            append(value);
            append(inner.sliced(at + TemplatePlaceholder.size()));
        } else {
            append(inner);
        }
        pos = closeAt + close.size();
    }
    // Also copies an opening marker that found no partner.
    append(text.sliced(pos));
    return result;
}
