#pragma once

// Makes the side bar's links and panels known to assistive tools: a link is a button named after
// its command, described by its hint, with a press action that runs the command; a counter row
// is plain text; a panel is a named group of its links (the pictures beside them are drawing).
// Also: check lists whose rows are ticked through their Toggle action, tab strips that say
// which tab is selected, dialogs without their hidden answer label, and the pop-up menu on
// show among the program's windows.
void installShellAccessibility();

class QWidget;

// When nothing visible that takes keys has the focus in window (it rested on a page now hidden),
// gives it to the first control, where the program starts it; else leaves it where it is.
void keepFocusVisible(QWidget* window);
