/*
 * Detects mail agents at the paths the settings give, then reconciles the sources with them.
 */
#include "shell/Startup.h"

#include "incoming/ReconcileSources.h"
#include "mailaccess/MailAgents.h"
#include "records/RunState.h"

void reconcileSources(RunState& state)
{
    ReconcileSources(state.SourceList, DetectMailAgents(AgentPaths::fromSettings(state.SettingsList)));
}
