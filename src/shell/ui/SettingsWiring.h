#pragma once

class TformMain;

// Connects the settings screens' commands to their controllers (see screens/ScreenModes.h for
// the steps of adding a screen).
void wireSettings(TformMain& main);
