#include <cstdio>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

// The player's entry point. Until the start-up sequence exists it brings up the
// engine foundation and says plainly that no data folder is loaded.
int main(int, char**)
{
    GetMemoryManager().ThreadInitialize(0);
    ConsolePrintf("Tavro player: foundation started; no data folder is loaded yet.\n");
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
    return 0;
}
