#pragma once
#include <QString>

// A field the user types that is stored as one line (a tag, an account identifier, a secure-list
// entry): every control character (line breaks and the field separator among them) and every
// line or paragraph separator becomes a blank.
QString OneLineText(const QString& text);
