/*
 * Keeps two replaceable hook objects, one for the player and one for the subsystems, each reached
 * through a global pointer that starts at a built-in default. The getters return whatever is
 * installed, and the base class methods are the fallback answers, so an implementation overrides
 * only what it provides. The pointers are plain and unsynchronized, so install hooks before other
 * threads use them.
 */
#include "runtime/persistence/loading/LoadingHooks.h"

#include "runtime/foundation/threads/Thread.h"

namespace
{
PlayerLoadingHooks g_DefaultPlayerHooks;
PlayerLoadingHooks* g_PlayerHooks = &g_DefaultPlayerHooks;
LoadingSubsystemHooks g_DefaultSubsystemHooks;
LoadingSubsystemHooks* g_SubsystemHooks = &g_DefaultSubsystemHooks;
} // namespace

PlayerLoadingHooks::~PlayerLoadingHooks() = default;

void PlayerLoadingHooks::PreloadWaitStep()
{
    // Keeps a loop that polls for finished loads from spinning.
    Thread::Sleep(0.01);
}

void PlayerLoadingHooks::DestroyPreviousLevel() {}

void PlayerLoadingHooks::PostLevelLoad() {}

void PlayerLoadingHooks::DidFinishLoadingLevel() {}

void PlayerLoadingHooks::VisitAudioForLevel() {}

void PlayerLoadingHooks::HideKeyboard() {}

int32_t PlayerLoadingHooks::FindSceneIndex(const char*)
{
    // Negative because 0 is a valid build index.
    return -1;
}

int32_t PlayerLoadingHooks::GetBuildSceneCount()
{
    return 0;
}

EngineString PlayerLoadingHooks::GetBuildScenePath(int32_t)
{
    return EngineString();
}

EngineString PlayerLoadingHooks::GetBuildLevelFile(int32_t)
{
    return EngineString();
}

PlayerLoadingHooks& GetPlayerLoadingHooks()
{
    return *g_PlayerHooks;
}

void SetPlayerLoadingHooks(PlayerLoadingHooks* hooks)
{
    // Only the pointer is stored: the hooks must outlive their use, so pass null before destroying
    // them.
    g_PlayerHooks = hooks != nullptr ? hooks : &g_DefaultPlayerHooks;
}

LoadingSubsystemHooks::~LoadingSubsystemHooks() = default;

void* LoadingSubsystemHooks::GetScriptingDomain()
{
    return nullptr;
}

void* LoadingSubsystemHooks::AttachCurrentThread(void*)
{
    // With no domain there is nothing to attach, and the default DetachCurrentThread ignores this
    // null.
    return nullptr;
}

void LoadingSubsystemHooks::DetachCurrentThread(void*) {}

void LoadingSubsystemHooks::ApplyAsyncUploadQualitySettings() {}

AsyncUploadHandle LoadingSubsystemHooks::GetPendingUpload(Object&)
{
    return AsyncUploadHandle();
}

bool LoadingSubsystemHooks::HasProceduralMaterialSystem()
{
    return false;
}

bool LoadingSubsystemHooks::HasPendingProceduralWork()
{
    return false;
}

void LoadingSubsystemHooks::UpdateProceduralMaterials(bool) {}

void LoadingSubsystemHooks::BeginProceduralMaterialLoad() {}

LoadingSubsystemHooks& GetLoadingSubsystemHooks()
{
    return *g_SubsystemHooks;
}

void SetLoadingSubsystemHooks(LoadingSubsystemHooks* hooks)
{
    g_SubsystemHooks = hooks != nullptr ? hooks : &g_DefaultSubsystemHooks;
}
