/*
 * Holds paired setup and cleanup callbacks in two shared lists; registering adds to both, and each
 * run function invokes one.
 */
#include "runtime/scripting/CoreScriptingClasses.h"

#include "runtime/foundation/callbacks/CallbackArray.h"

namespace
{
struct SetupLists
{
    CallbackArray<ScriptingClassSetupFunction> setup;
    CallbackArray<ScriptingClassSetupFunction> cleanup;
};
SetupLists& Lists()
{
    // Constructed on first call, so registering from another file's static initialiser works
    // whatever the initialisation order.
    static SetupLists lists;
    return lists;
}
} // namespace

void RegisterScriptingClassSetupCallbacks(ScriptingClassSetupFunction setup,
                                          ScriptingClassSetupFunction cleanup)
{
    Lists().setup.Register(setup);
    Lists().cleanup.Register(cleanup);
}

void RunScriptingClassSetupCallbacks()
{
    Lists().setup.Invoke();
}

void RunScriptingClassCleanupCallbacks()
{
    Lists().cleanup.Invoke();
}
