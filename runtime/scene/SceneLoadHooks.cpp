/*
 * Keeps the pointer to the scene load hooks in use and tears down the current level.
 * UnloadCurrentScene works from instance IDs, not pointers: it lists the game objects that may go,
 * destroys the roots, then whatever is left, and only then has the scene manager unload its scenes
 * and invokes levelUnloaded.
 */
#include "runtime/scene/SceneLoadHooks.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/Transform.h"

namespace
{
SceneLoadHooks g_BaseHooks;
SceneLoadHooks* g_SceneLoadHooks = &g_BaseHooks;

// A game object without a Transform counts as a root, so the first destroy pass takes it too.
bool IsRootGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}
} // namespace

SceneLoadHooks::~SceneLoadHooks() = default;

void SceneLoadHooks::BeforeLevelChange() {}

void SceneLoadHooks::AfterLevelLoad() {}

SceneLoadHooks& GetSceneLoadHooks()
{
    return *g_SceneLoadHooks;
}

void SetSceneLoadHooks(SceneLoadHooks* hooks)
{
    // Null restores the base hooks, so g_SceneLoadHooks is never null and GetSceneLoadHooks can
    // dereference it unchecked.
    g_SceneLoadHooks = hooks != nullptr ? hooks : &g_BaseHooks;
}

void UnloadCurrentScene()
{
    double start = GetMonotonicTimeSeconds();
    dynamic_array<int32_t> gameObjects(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::kClassID, gameObjects, false);
    dynamic_array<int32_t> level(kMemTempAlloc);
    for (int32_t instanceID : gameObjects)
    {
        Object* object = FindLiveObjectByInstanceID(instanceID);
        if (object != nullptr && !object->IsPersistent() &&
            (object->GetHideFlags() & kKeepAcrossLevelHideFlag) == 0)
            level.push_back(instanceID);
    }
    for (int32_t instanceID : level)
    {
        // Looked up afresh, since destroying an earlier root may have taken this object with it.
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(instanceID));
        if (gameObject != nullptr && IsRootGameObject(*gameObject))
            DestroyObjectWithChecks(gameObject, false);
    }
    // Catches objects the root pass skipped, such as a child whose persistent parent stays.
    for (int32_t instanceID : level)
        if (Object* object = FindLiveObjectByInstanceID(instanceID))
            DestroyObjectWithChecks(object, false);

    GetRuntimeSceneManager().UnloadAllScenes();
    GlobalCallbacks::Get().levelUnloaded.Invoke();

    uint64_t nanoseconds = uint64_t((GetMonotonicTimeSeconds() - start) * 1e9);
    ConsolePrintf("UnloadTime: %f ms\n", double(float(double(nanoseconds) * 1e-9) * 1000.0f));
}
