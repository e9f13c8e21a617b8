#include "widgetkit/FlatStyle.h"

QString flatButtonStyle(const QString& face, const QString& hot, const QString& border)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid %3; padding: 2px 6px; }"
                          "QPushButton:hover, QPushButton:pressed { background: %2; }")
        .arg(face, hot, border);
}
