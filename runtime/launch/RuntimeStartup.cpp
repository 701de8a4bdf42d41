// The core runtime's start and end, apart from the player's other start-up
// steps: only a program that starts the whole application names the one
// start-up list, so a test of those steps links no library it does not test.
#include <pthread.h>

#include <vector>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/launch/EngineLibraries.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/persistence/files/FileSystem.h"

namespace
{
bool g_RuntimeInitialized = false;
} // namespace

bool RuntimeInitialize(int argc, char** argv, const EngineLibraryStartUp& shell)
{
    if (g_RuntimeInitialized)
        return true;
    SetMainThreadID(pthread_self());
    g_RuntimeInitialized = true;
    CreateFileSystem();
    // Kept for the shutdown, which walks the rows again.
    static std::vector<EngineLibraryStartUp> libraries;
    const std::span<const EngineLibraryStartUp> engine = EngineLibraries();
    libraries.assign(engine.begin(), engine.end());
    libraries.push_back(shell);
    EngineStartUpOptions options;
    options.libraries = libraries;
    options.argc = argc;
    options.argv = argv;
    return StartEngine(options);
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    ShutdownEngine();
    DestroyFileSystem();
    FileSystem::SetCurrentDirectory("");
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}
