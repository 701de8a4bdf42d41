#include <cstdio>

#include "platform-ios/ShellServices.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/player/PlayerManagerClasses.h"

// The player's entry point. It starts the engine through the one start-up that
// the tests and the benchmarks also run, shows the memory report, and says
// plainly that no data folder is loaded; then it shuts down in reverse.
int main(int argc, char** argv)
{
    RegisterShellServices();
    EngineStartUpOptions options;
    options.libraries = PlayerEngineLibraries();
    options.argc = argc;
    options.argv = argv;
    options.startJobQueue = true;
    if (!StartEngine(options))
    {
        std::fputs("Tavro player: the engine did not start.\n", stderr);
        return 1;
    }

    ConsolePrintf("Tavro player: engine started (memory manager, logging, classes, %d job workers, %d "
                  "command-line arguments).\n",
                  GetJobWorkerCount(), GetCommandLineArgumentCount());
    {
        TempAllocString overview;
        GetMemoryManager().AppendMemoryOverview(overview);
        ConsolePrintf("%s", overview.c_str());
    }
    ConsolePrintf("No data folder is loaded yet: the game cannot start, so the player stops here.\n");

    ShutdownEngine();
    return 0;
}
