#include "runtime/scripting/ScriptingRuntime.h"

#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/scripting/InternalCallRegistration.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingSceneHooks.h"

namespace
{
// What the object model asks of the bridge to tie engine objects to their
// managed wrappers.
class PravikScriptingTie : public ScriptingTie
{
public:
    ScriptingGCHandle GCHandleNew(ScriptingObjectPtr object) override { return ScriptingGCHandleNew(object); }
    void GCHandleFree(ScriptingGCHandle handle) override { ScriptingGCHandleFree(handle); }
    ScriptingObjectPtr GCHandleGetTarget(ScriptingGCHandle handle) override
    {
        return ScriptingGCHandleGetTarget(handle);
    }
    // The wrapper keeps its instance ID, also when its object is destroyed:
    // managed hash codes and equality read it, so a destroyed object stays
    // findable in managed hashed containers and unequal to other destroyed
    // objects.
    void ObjectClearCachedPtr(ScriptingObjectPtr object) override
    {
        if (object != nullptr)
            ScriptingObjectSetCachedPtr(object, nullptr);
    }
    void AddInternalCall(const char* name, const void* function) override
    {
        ScriptingAddInternalCall(name, function);
    }
};

PravikScriptingTie g_Tie;

// A script behaviour's managed instance is its cached wrapper: the serializer
// describes its fields as the second range of the behaviour's type tree.
class ManagedInstanceRanges final : public IScriptRanges
{
public:
    ScriptRange GetScriptRange(Object& behaviour) override
    {
        ScriptingObjectPtr instance = behaviour.GetCachedScriptingObject();
        if (instance == nullptr)
            return ScriptRange();
        return ScriptRange{instance, ScriptingClassGetInstanceSize(ScriptingObjectGetClass(instance))};
    }
};
ManagedInstanceRanges g_ManagedInstanceRanges;
} // namespace

bool InitializeScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argumentCount,
                                const char* const* argumentVector)
{
    SetScriptingTie(&g_Tie);
    SetScriptRanges(&g_ManagedInstanceRanges);
    InstallScriptingSceneHooks();
    RegisterAllInternalCalls();
    pravik_set_commandline_arguments(argumentCount, argumentVector);
    pravik_set_config_dir(configDirectory);
    pravik_set_data_dir(dataDirectory);
    return pravik_init("PRAVIK Root Domain") != nullptr;
}

void CleanupScriptingRuntime()
{
    RemoveScriptingLogPreprocessHook();
    pravik_shutdown();
    RemoveScriptingSceneHooks();
    SetScriptRanges(nullptr);
    SetScriptingTie(nullptr);
}
