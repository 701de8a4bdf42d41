#include "tests/support/ManagedRuntimeStartUp.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/scripting/ScriptingRuntime.h"

namespace
{
void StartManagedRuntime()
{
    const char* arguments[] = {""};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments))
    {
        std::fputs("The managed runtime did not start; nothing runs.\n", stderr);
        std::exit(1);
    }
}
} // namespace

EngineLibraryStartUp ManagedRuntimeStartUp()
{
    return EngineLibraryStartUp{nullptr, &StartManagedRuntime};
}
