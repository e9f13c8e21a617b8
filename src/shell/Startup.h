#pragma once

struct RunState;

// The start-up check of the mail sources: SourceList is brought into line with the mail agents
// installed on this computer (found where the settings say), in memory only; no file is written.
void reconcileSources(RunState& state);
