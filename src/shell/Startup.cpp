#include "shell/Startup.h"

#include "records/RunState.h"

void reconcileSources(RunState& state)
{
    Q_UNUSED(state);
}
