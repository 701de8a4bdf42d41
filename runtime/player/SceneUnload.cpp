#include "runtime/player/SceneUnload.h"

#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/LevelChange.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/QualitySettings.h"

namespace
{
// A single-scene load taking over: the on-screen keyboard closes, and audio
// visits its objects before the old level's go.
class PlayerSceneLoadHooks : public ILevelChange
{
public:
    void BeforeLevelChange() override
    {
        GetPlayerPlatform().HideKeyboard();
        if (IAudioModule* audio = GetAudioModule())
            audio->OnSceneLoad();
    }
    void AfterLevelLoad() override { AfterSceneLoad(); }
};
PlayerSceneLoadHooks g_PlayerHooks;
} // namespace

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

void InstallPlayerSceneLoadHooks()
{
    SetLevelChange(&g_PlayerHooks);
}

void UninstallPlayerSceneLoadHooks()
{
    if (&GetLevelChange() == &g_PlayerHooks)
        SetLevelChange(nullptr);
}
