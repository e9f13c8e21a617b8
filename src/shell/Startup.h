#pragma once

struct RunState;

// Brings SourceList into line with the mail agents installed on this computer, in memory only.
// The mail-sources screen owns the rule; until it lands the list is kept as loaded.
void reconcileSources(RunState& state);
