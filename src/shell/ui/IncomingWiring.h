#pragma once

class TformMain;

// Gives the incoming-mail screens (mail check, the three categories, mail on hold) their
// behaviour: connects their commands and views on the main window. Called once, at the end of
// the main window's construction.
void wireIncoming(TformMain& main);
