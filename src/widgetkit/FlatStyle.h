#pragma once
#include <QString>

// Style sheet of a flat button: face colour, colour when pointed at or pressed, border colour,
// and the room between the border and the picture and caption.
QString flatButtonStyle(const QString& face, const QString& hot, const QString& border,
                        const QString& padding = QStringLiteral("2px 6px"));
