/*
 * Holds the replaceable receiver of level-change calls and destroys the objects of the outgoing
 * level. The receiver pointer falls back to a do-nothing object, so callers reach it without a
 * null check. The teardown first fixes its set of instance IDs, then destroys in two passes,
 * looking each ID up again before use.
 */
#include "runtime/scene/LevelChange.h"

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
constinit ILevelChange g_NoLevelChange;
constinit ILevelChange* g_LevelChange = &g_NoLevelChange;

// A game object without a transform has no parent to be destroyed through, so it counts as a root
// too.
bool IsRootGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}
} // namespace

ILevelChange::~ILevelChange() = default;

void ILevelChange::BeforeLevelChange() {}

void ILevelChange::AfterLevelLoad() {}

ILevelChange& GetLevelChange()
{
    return *g_LevelChange;
}

void SetLevelChange(ILevelChange* levelChange)
{
    g_LevelChange = levelChange != nullptr ? levelChange : &g_NoLevelChange;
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
        GameObject* gameObject = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(instanceID));
        if (gameObject != nullptr && IsRootGameObject(*gameObject))
            DestroyObjectWithChecks(gameObject, false);
    }
    // Takes what the root pass left, such as an object whose parent is persistent; IDs already
    // destroyed find nothing and are skipped.
    for (int32_t instanceID : level)
        if (Object* object = FindLiveObjectByInstanceID(instanceID))
            DestroyObjectWithChecks(object, false);

    GetRuntimeSceneManager().UnloadAllScenes();
    GlobalCallbacks::Get().levelUnloaded.Invoke();

    // The time passes through whole nanoseconds: 0.25 s becomes 250000000, then prints as
    // 250.000000 ms.
    uint64_t nanoseconds = uint64_t((GetMonotonicTimeSeconds() - start) * 1e9);
    ConsolePrintf("UnloadTime: %f ms\n", double(float(double(nanoseconds) * 1e-9) * 1000.0f));
}
