#include "runtime/player/SceneUnload.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/persistence/loading/LoadingHooks.h"
#include "runtime/player/PlayerPlatformHooks.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// Hide flag 4: the object survives the level change.
constexpr int kKeepAcrossLevelHideFlag = 4;

bool IsRootGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.FindTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}

class PlayerSceneLoadingHooks : public PlayerLoadingHooks
{
public:
    void DestroyPreviousLevel() override { UnloadCurrentScene(); }
    void PostLevelLoad() override { AfterSceneLoad(); }
    void HideKeyboard() override { GetPlayerPlatformHooks().HideKeyboard(); }
    void DidFinishLoadingLevel() override
    {
        if (TimeManager* time = GetTimeManagerPtr())
            time->DidFinishLoadingLevel();
    }

    // The build's scene list is the build settings' (none before they are loaded).
    int32_t FindSceneIndex(const char* nameOrPath) override
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr && nameOrPath != nullptr ? build->FindSceneIndex(nameOrPath) : -1;
    }
    int32_t GetBuildSceneCount() override
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr ? int32_t(build->scenes.size()) : 0;
    }
    EngineString GetBuildScenePath(int32_t index) override
    {
        BuildSettings* build = GetBuildSettingsPtr();
        if (build == nullptr || index < 0 || uint64_t(index) >= build->scenes.size())
            return EngineString();
        return build->scenes[uint64_t(index)];
    }
    EngineString GetBuildLevelFile(int32_t index) override
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr ? build->GetLevelFileName(index) : EngineString();
    }
};
PlayerSceneLoadingHooks g_PlayerHooks;
} // namespace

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
    for (int32_t instanceID : level)
        if (Object* object = FindLiveObjectByInstanceID(instanceID))
            DestroyObjectWithChecks(object, false);

    GetRuntimeSceneManager().UnloadAllScenes();
    GlobalCallbacks::Get().levelUnloaded.Invoke();

    uint64_t nanoseconds = uint64_t((GetMonotonicTimeSeconds() - start) * 1e9);
    ConsolePrintf("UnloadTime: %f ms\n", double(float(double(nanoseconds) * 1e-9) * 1000.0f));
}

void AfterSceneLoad()
{
    GlobalCallbacks::Get().sceneLoaded.Invoke();
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->CollectUnused(0);
    if (GfxDeviceExists())
        GetGfxDevice().ResetDynamicResources();
    ClearLogMessageOnceSet();
    // What the old level's scripts held goes now, not in the middle of a frame.
    ScriptingGCCollect();
    if (Object* physics = GetManagerFromTable(kManagerPhysicsManager))
        physics->OnLoaded(kAwakeFromLoadCreatedByCode);
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(kDelayedCallAfterLoadLevel);
    // Whatever the level loaded may have changed the quality values since.
    ApplyQualitySettings();
}

void InstallPlayerLoadingHooks()
{
    SetPlayerLoadingHooks(&g_PlayerHooks);
}

void UninstallPlayerLoadingHooks()
{
    if (&GetPlayerLoadingHooks() == &g_PlayerHooks)
        SetPlayerLoadingHooks(nullptr);
}
