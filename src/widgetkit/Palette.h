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
// The message box's pale client area and its lighter central area, also the progress window's
// body.
inline const QString ClientBlue = QStringLiteral("#E7EEF8");
inline const QString CentralBlue = QStringLiteral("#EFF3FA");
// The main window: the work area's top and bottom bands, its flat buttons (face and border; when
// pointed at or pressed, ButtonBlueHot), the side bar behind the link panels.
inline const QString WorkBand = QStringLiteral("#8A8EB3");
inline const QString WorkButton = QStringLiteral("#CBDFFE");
inline const QString WorkButtonBorder = QStringLiteral("white");
inline const QString SideBar = QStringLiteral("#B9BED7");
// The link panels: the link area, the header of the category panels, the counters' link area,
// the links (4.7:1 on the link areas), the hot red and the grey of a disabled link.
inline const QString LinkArea = QStringLiteral("#E4EDFA");
inline const QString PanelHeader = QStringLiteral("#EEFFFF");
inline const QString CategoryHeader = QStringLiteral("#FFEFC6");
inline const QString CounterArea = QStringLiteral("#F4F8FD");
inline const QString Link = QStringLiteral("#2F66BF");
inline const QString LinkHot = QStringLiteral("#D01B04");
inline const QString LinkDisabled = QStringLiteral("#6B7A90");
// The home page's headings and its quieter text (5.9:1 on white).
inline const QString Heading = QStringLiteral("#000080");
inline const QString QuietText = QStringLiteral("#5E6470");
// The lines between a list's cells.
inline const QString GridLine = QStringLiteral("#D0D0D0");
inline const QString CellLine = QStringLiteral("#E0E0E0");
// Warnings in a window's text: the certificate window, a link that shows another address.
inline const QString WarningRed = QStringLiteral("#A00000");
inline const QString LinkWarningRed = QStringLiteral("#B00000");
// A picture a message wanted but did not get, and the splash window's frame.
inline const QString PlaceholderGrey = QStringLiteral("#E4E4E4");
inline const QString SplashFrame = QStringLiteral("#A0A0A0");
// The tray icon's badge: a source failed, a check runs, new mail waits.
inline const QString BadgeFailed = QStringLiteral("#EB1D05");
inline const QString BadgeChecking = QStringLiteral("#316AC5");
inline const QString BadgeNewMail = QStringLiteral("#2EA043");
} // namespace Palette

namespace Metrics {
inline constexpr int TitleHeight = 18;        // the title band's text line
inline constexpr int CaptionStripHeight = 18; // a title bar that is a bare strip
inline constexpr int ButtonWidth = 96;        // the least width of a dialog button
inline constexpr int ButtonHeight = 25;       // the height of a fixed-size dialog button
} // namespace Metrics
