#pragma once
#include <QString>

// Style sheet of a flat button: face colour, colour when pointed at or pressed, border colour.
QString flatButtonStyle(const QString& face, const QString& hot, const QString& border);
