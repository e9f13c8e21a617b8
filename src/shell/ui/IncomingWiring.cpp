#include "shell/ui/IncomingWiring.h"

#include "shell/ui/TformMain.h"

void wireIncoming(TformMain& main)
{
    Q_UNUSED(main);
}
