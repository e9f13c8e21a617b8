/*
 * Puts one blank for each character it replaces, so the text keeps its length; CR LF becomes two
 * blanks.
 */
#include "settings/OneLineText.h"

QString OneLineText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return line;
}
