#include <pthread.h>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/foundation/threads/MainThread.h"

// The player's entry point. Until the start-up sequence exists it brings up the
// engine foundation in start-up order, shows the memory report, and says
// plainly that no data folder is loaded; then it shuts down in reverse.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    SetupCommandLine(argc, argv);
    CreateJobQueue();

    ConsolePrintf("Tavro player: engine foundation started (memory manager, logging, %d job workers, %d "
                  "command-line arguments).\n",
                  GetJobWorkerCount(), GetCommandLineArgumentCount());
    {
        TempAllocString overview;
        GetMemoryManager().AppendMemoryOverview(overview);
        ConsolePrintf("%s", overview.c_str());
    }
    ConsolePrintf("No data folder is loaded yet: the game cannot start, so the player stops here.\n");

    DestroyJobQueue();
    ExecuteStaticCleanup();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
    return 0;
}
