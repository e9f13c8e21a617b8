/*
 * Fills one style sheet template; hovering and pressing change only the background, so border and
 * padding stay put.
 */
#include "widgetkit/FlatStyle.h"

QString flatButtonStyle(const QString& face, const QString& hot, const QString& border, const QString& padding)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid %3; padding: %4; }"
                          "QPushButton:hover, QPushButton:pressed { background: %2; }")
        .arg(face, hot, border, padding);
}
