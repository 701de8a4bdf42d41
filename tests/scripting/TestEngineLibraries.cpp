#include <cstdio>
#include <cstdlib>

#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "tests/support/TestMain.h"

namespace
{
// The managed runtime as the shell starts it, every internal call registered.
void StartManagedRuntime()
{
    const char* arguments[] = {""};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments))
    {
        std::fputs("The managed runtime did not start; no test runs.\n", stderr);
        std::exit(1);
    }
}
} // namespace

// The libraries below the player, then the managed runtime.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            EngineLibraryStartUp{nullptr, &StartManagedRuntime})
