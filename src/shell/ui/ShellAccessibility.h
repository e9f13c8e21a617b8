#pragma once

// Makes the side bar's links, pictures and panels known to assistive tools: a link or a
// clickable picture is a button named after its command, described by its hint, with a press
// action that runs the command; a counter row is plain text; a panel is a named group.
void installShellAccessibility();

class QWidget;

// When nothing visible that takes keys has the focus in window (it rested on a page now hidden),
// gives it to the first control, where the program starts it; else leaves it where it is.
void keepFocusVisible(QWidget* window);
