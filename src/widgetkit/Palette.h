#pragma once
// The program's colours and the measures its dialogs share, each written once. Style sheets take
// the names (Palette::Cream), painted widgets the QColor of one (QColor(Palette::Cream)).
#include <QString>

namespace Palette {
// The cream of dialogs, side panels and small windows.
inline const QString Cream = QStringLiteral("#FFFBF0");
// The brown title band of the settings dialogs, its text and the borders around it.
inline const QString BandBrown = QStringLiteral("#EBDBCB");
inline const QString TitleBrown = QStringLiteral("#755435");
inline const QString BandBorderBrown = QStringLiteral("#C9B59F");
// The blue of the message box and the certificate window: frame, title band, button band.
inline const QString FrameBlue = QStringLiteral("#2D69AC");
inline const QString TitleBlue = QStringLiteral("#5081CB");
inline const QString BandBlue = QStringLiteral("#9AB7E2");
} // namespace Palette
