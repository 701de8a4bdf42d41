// Natives of the managed TavroEngine.SceneManagement.SceneManager,
// TavroEngine.SceneManagement.Scene, TavroEngine.AsyncOperation and
// TavroEngine.Resources.
#include <algorithm>
#include <iterator>

#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/loading/AsyncOperation.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scripting/ComponentSearch.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// ---- SceneManagement.SceneManager

SceneRecord* FindOpenScene(int32_t handle)
{
    // Before a scene manager exists, any handle counts as unknown, so the Scene natives give their
    // "no such scene" answers and do not fail.
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    return scenes != nullptr ? scenes->FindScene(handle) : nullptr;
}

// The managed Scene is one 32-bit handle; 0 when no scene is active.
void SceneManager_INTERNAL_CALL_GetActiveScene(int32_t* scene)
{
    // The output is written on every path, so the caller never reads an unset handle.
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    SceneRecord* active = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    *scene = active != nullptr ? active->GetHandle() : 0;
}

// The new managed operation owns the reference the scene manager handed out.
ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName,
                                                                int32_t buildIndex, int32_t isAdditive,
                                                                int32_t mustCompleteNextFrame)
{
    EngineString name = ScriptingStringToUTF8(&sceneName);
    // The managed class is checked before the load is requested. In the other order a missing
    // class would leave a load running with no managed operation to follow it.
    ScriptingClassPtr operationClass = GetEngineScriptingClassTable().asyncOperation;
    if (operationClass == nullptr)
        return nullptr;
    // A null scene name is passed as a null pointer, so that the request can tell "no name" from
    // an empty one. The two integer flags become the load mode and a bool.
    LoadSceneOperation* operation =
        RequestSceneLoad(sceneName != nullptr ? name.c_str() : nullptr, buildIndex,
                         isAdditive != 0 ? kLoadSceneAdditive : kLoadSceneSingle, mustCompleteNextFrame != 0);
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = ScriptingNewObject(operationClass);
    if (managed == nullptr)
    {
        // No managed object took over the reference, so it is given back here; returning without
        // this would leak the operation.
        operation->Release();
        return nullptr;
    }
    *ScriptingHandleFieldAddress(managed) = static_cast<AsyncOperation*>(operation);
    // The handle holds the address as an AsyncOperation pointer, the type the natives below read
    // it back as. Storing the derived pointer uncast could give a different address if the base is
    // not at the start of the object.
    return managed;
}

const ScriptingBindingEntry kSceneManagerBindings[] = {
    {"TavroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
     reinterpret_cast<const void*>(&SceneManager_INTERNAL_CALL_GetActiveScene)},
    {"TavroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
     reinterpret_cast<const void*>(&SceneManager_LoadSceneAsyncNameIndexInternal)},
};

// ---- SceneManagement.Scene

ScriptingStringPtr Scene_GetNameInternal(int32_t handle)
{
    SceneRecord* scene = FindOpenScene(handle);
    // A handle that names no open scene gives a null string, which a script can tell from a scene
    // with an empty name.
    return scene != nullptr ? ScriptingNewString(scene->GetName().c_str()) : nullptr;
}

// An unknown handle gives -1, which cannot be mistaken for a position in a list counted from 0.
int32_t Scene_GetBuildIndexInternal(int32_t handle)
{
    SceneRecord* scene = FindOpenScene(handle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

const ScriptingBindingEntry kSceneBindings[] = {
    {"TavroEngine.SceneManagement.Scene::GetNameInternal",
     reinterpret_cast<const void*>(&Scene_GetNameInternal)},
    {"TavroEngine.SceneManagement.Scene::GetBuildIndexInternal",
     reinterpret_cast<const void*>(&Scene_GetBuildIndexInternal)},
};

// ---- AsyncOperation

// The field is cleared with the release, so that a second release raises
// "GetRef" instead of dropping a reference this object no longer holds.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    // The reference is taken before the field is cleared, because the field is the only way from
    // the managed object to the operation.
    AsyncOperation& operation = GetHandleReceiver<AsyncOperation>(self);
    *ScriptingHandleFieldAddress(self) = nullptr;
    // The release comes last: it may drop the final reference, and nothing here touches the
    // operation after it.
    operation.Release();
}

int32_t AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return GetHandleReceiver<AsyncOperation>(self).IsDone() ? 1 : 0;
}

float AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    return GetHandleReceiver<AsyncOperation>(self).GetProgress();
}

int32_t AsyncOperation_get_priority(ScriptingObjectPtr self)
{
    return GetHandleReceiver<AsyncOperation>(self).GetPriority();
}

// The negative value is reported before the operation is looked at.
void AsyncOperation_set_priority(ScriptingObjectPtr self, int32_t priority)
{
    // What is stored is the value PriorityFromScript returns, not the argument as the script gave
    // it.
    int32_t used = PriorityFromScript(priority);
    GetHandleReceiver<AsyncOperation>(self).SetPriority(used);
}

int32_t AsyncOperation_get_allowSceneActivation(ScriptingObjectPtr self)
{
    return GetHandleReceiver<AsyncOperation>(self).GetAllowSceneActivation() ? 1 : 0;
}

// Any nonzero value allows activation, and the getter reports the state back as exactly 0 or 1.
void AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, int32_t allow)
{
    GetHandleReceiver<AsyncOperation>(self).SetAllowSceneActivation(allow != 0);
}

const ScriptingBindingEntry kAsyncOperationBindings[] = {
    TAVRO_BINDING(AsyncOperation, InternalDestroy),
    TAVRO_BINDING(AsyncOperation, get_isDone),
    TAVRO_BINDING(AsyncOperation, get_progress),
    TAVRO_BINDING(AsyncOperation, get_priority),
    TAVRO_BINDING(AsyncOperation, set_priority),
    TAVRO_BINDING(AsyncOperation, get_allowSceneActivation),
    TAVRO_BINDING(AsyncOperation, set_allowSceneActivation),
};

// ---- Resources

// The first entry stored under the path that is of the type, or the first
// such component of an entry that is a game object.
ScriptingObjectPtr FindResource(const char* path, ScriptingObjectPtr type)
{
    IApplicationPlatform& hooks = GetApplicationPlatform();
    ScriptingClassPtr wanted = ScriptingClassFromTypeObject(type);
    // Scratch storage for the instance IDs, from the temporary allocator; it is released on every
    // return, including those inside the loop.
    dynamic_array<int32_t> entries(kMemTempAlloc);
    hooks.FindResources(path, entries);
    for (int32_t instanceID : entries)
    {
        Object* object = PPtr<Object>(instanceID);
        // An ID that resolves to no object is skipped, so one missing entry does not end the
        // search.
        if (object == nullptr)
            continue;
        // Dependencies are asked for before the object is wrapped or searched, so this also
        // happens for entries that turn out not to match.
        hooks.PreloadResourceDependencies(instanceID);
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        // This handles a request for the entry's own class or a base of it. If the type has no
        // scripting class, the test fails for every entry and only the component search below can
        // succeed.
        if (wrapper != nullptr && wanted != nullptr &&
            ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), wanted))
            return wrapper;
        // Reached when the entry itself is not of the type. Asking for a Transform under a path
        // that holds a game object, for example, fails the test above and is answered from the
        // object's components.
        if (GameObject* gameObject = dynamic_object_cast<GameObject>(object))
        {
            ComponentSearchRequest search;
            search.gameObject = gameObject;
            search.type = type;
            search.single = true;
            // Inactive objects count, so a stored game object that is switched off still yields
            // its component.
            search.includeInactive = true;
            search.arrayOfSearchType = true;
            if (ScriptingObjectPtr component = FindComponentsByType(search))
                return component;
        }
    }
    return nullptr;
}

ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    // A missing type is reported before the path is converted or anything is looked up.
    if (systemTypeInstance == nullptr)
        ScriptingRaiseNullException("(null)");
    EngineString text = ScriptingStringToUTF8(&path);
    // Resource paths are looked up with forward slashes, so "UI\Icons\Coin" is searched as
    // "UI/Icons/Coin".
    std::replace(text.begin(), text.end(), '\\', '/');
    ScriptingObjectPtr found = FindResource(text.c_str(), systemTypeInstance);
    // A procedural material just loaded would otherwise hand back textures
    // still being generated.
    GetApplicationPlatform().FinishProceduralMaterials();
    // The result is held in a local so that the materials are finished first; this happens even
    // when nothing was found.
    return found;
}

// Passes on the cached native pointer, which is null for an object that has none; the decision
// about that case is left to UnloadAssetFromScript.
void Resources_UnloadAsset(ScriptingObjectPtr assetToUnload)
{
    UnloadAssetFromScript(static_cast<Object*>(ScriptingObjectGetCachedPtr(assetToUnload)));
}

const ScriptingBindingEntry kResourcesBindings[] = {
    TAVRO_BINDING(Resources, Load),
    TAVRO_BINDING(Resources, UnloadAsset),
};
} // namespace

ScriptingBindingTable GetAsyncOperationBindings()
{
    return {kAsyncOperationBindings,
            int(sizeof(kAsyncOperationBindings) / sizeof(kAsyncOperationBindings[0]))};
}

ScriptingBindingTable GetResourcesBindings()
{
    return {kResourcesBindings, int(sizeof(kResourcesBindings) / sizeof(kResourcesBindings[0]))};
}

ScriptingBindingTable GetSceneBindings()
{
    return {kSceneBindings, int(sizeof(kSceneBindings) / sizeof(kSceneBindings[0]))};
}

ScriptingBindingTable GetSceneManagerBindings()
{
    return {kSceneManagerBindings, int(sizeof(kSceneManagerBindings) / sizeof(kSceneManagerBindings[0]))};
}

namespace
{
// One row per managed class, in case-insensitive order of the class names.
// clang-format off
const ScriptingBindingTableGetter kBindingTables[] = {
    &GetAsyncOperationBindings,
    &GetComponentBindings,
    &GetGameObjectBindings,
    &GetObjectBindings,
    &GetRectTransformBindings,
    &GetResourcesBindings,
    &GetSceneBindings,
    &GetSceneManagerBindings,
    &GetTransformBindings,
};
// clang-format on
} // namespace

void AddSceneBindingTables()
{
    // The flag lives as long as the process and is never reset, so a repeated start-up does not
    // register the same tables twice.
    static bool s_Added = false;
    if (s_Added)
        return;
    // Set before the tables are added, so a nested call during registration would return at once.
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

// Only describes the start-up step: nothing is registered until the caller runs the
// AddSceneBindingTables callback it carries.
EngineLibraryStartUp SceneBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kSceneBindings, nullptr, &AddSceneBindingTables};
}
