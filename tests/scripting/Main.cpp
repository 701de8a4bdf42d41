#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingRuntime.h"

// As the player starts: the managed runtime first (with every internal call
// registered), then the engine with the libraries below the player. Then the
// tests run.
int main(int argc, char** argv)
{
    const char* arguments[] = {""};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments))
    {
        std::fputs("The managed runtime did not start; no test runs.\n", stderr);
        return 1;
    }
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(),
                                                     ScriptingStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
    {
        std::fputs("The engine did not start; no test runs.\n", stderr);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ShutdownEngine();
    CleanupScriptingRuntime();
    return result;
}
