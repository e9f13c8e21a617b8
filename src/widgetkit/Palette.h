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
// The buttons of the brown dialogs: face, face when pointed at or pressed, border.
inline const QString ButtonBrown = QStringLiteral("#F5E9DC");
inline const QString ButtonBrownHot = QStringLiteral("#FFF7EE");
inline const QString ButtonBorderBrown = QStringLiteral("#A88B6E");
// The line round a window that has no title bar of the window manager's.
inline const QString FrameMaroon = QStringLiteral("#800000");
// The blue of the message box and the certificate window: frame, title band, button band and
// its top line, buttons.
inline const QString FrameBlue = QStringLiteral("#2D69AC");
inline const QString TitleBlue = QStringLiteral("#5081CB");
inline const QString BandBlue = QStringLiteral("#9AB7E2");
inline const QString BandBorderBlue = QStringLiteral("#70B1F3");
inline const QString ButtonBlue = QStringLiteral("#C4DBFD");
inline const QString ButtonBlueHot = QStringLiteral("#E7F2FE");
inline const QString ButtonBorderBlue = QStringLiteral("#7687A0");
// The message box's pale client area and its lighter central area.
inline const QString ClientBlue = QStringLiteral("#E7EEF8");
inline const QString CentralBlue = QStringLiteral("#EFF3FA");
} // namespace Palette

namespace Metrics {
inline constexpr int TitleHeight = 18;  // the title band's text line
inline constexpr int CaptionStripHeight = 18; // a title bar that is a bare strip
inline constexpr int ButtonWidth = 96;  // the least width of a dialog button
inline constexpr int ButtonHeight = 25; // the height of a fixed-size dialog button
} // namespace Metrics
