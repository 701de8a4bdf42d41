#include "runtime/persistence/loading/LoadingHooks.h"

#include <algorithm>

#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
PlayerLoadingHooks g_DefaultPlayerHooks;
PlayerLoadingHooks* g_PlayerHooks = &g_DefaultPlayerHooks;
LoadingSubsystemHooks g_DefaultSubsystemHooks;
LoadingSubsystemHooks* g_SubsystemHooks = &g_DefaultSubsystemHooks;
AssetBundleRegistryHooks g_DefaultRegistryHooks;
AssetBundleRegistryHooks* g_RegistryHooks = &g_DefaultRegistryHooks;

constexpr int32_t kScriptClassID = 115;

struct PreloadSortRecord
{
    int32_t instanceID;
    int32_t serializedFileIndex;
    int64_t localIdentifier;
    int32_t scriptFlag; // -1 for scripts, which sort first
};
} // namespace

PlayerLoadingHooks::~PlayerLoadingHooks() = default;

void PlayerLoadingHooks::PreloadWaitStep()
{
    Thread::Sleep(0.01);
}

void PlayerLoadingHooks::DestroyPreviousLevel() {}

void PlayerLoadingHooks::PostLevelLoad() {}

void PlayerLoadingHooks::DidFinishLoadingLevel() {}

void PlayerLoadingHooks::VisitAudioForLevel() {}

void PlayerLoadingHooks::HideKeyboard() {}

int32_t PlayerLoadingHooks::FindSceneIndex(const char*)
{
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
    g_PlayerHooks = hooks != nullptr ? hooks : &g_DefaultPlayerHooks;
}

LoadingSubsystemHooks::~LoadingSubsystemHooks() = default;

void* LoadingSubsystemHooks::GetScriptingDomain()
{
    return nullptr;
}

void* LoadingSubsystemHooks::AttachCurrentThread(void*)
{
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

AssetBundleRegistryHooks::~AssetBundleRegistryHooks() = default;

void AssetBundleRegistryHooks::CollectPreloadData(const std::vector<SharedString>&,
                                                  dynamic_array<int32_t>& instanceIDs)
{
    SortPreloadInstanceIDs(instanceIDs);
}

EngineString AssetBundleRegistryHooks::GetStreamedScenePath(const char*)
{
    return EngineString();
}

AssetBundleRegistryHooks& GetAssetBundleRegistryHooks()
{
    return *g_RegistryHooks;
}

void SetAssetBundleRegistryHooks(AssetBundleRegistryHooks* hooks)
{
    g_RegistryHooks = hooks != nullptr ? hooks : &g_DefaultRegistryHooks;
}

void SortPreloadInstanceIDs(dynamic_array<int32_t>& instanceIDs)
{
    if (instanceIDs.empty())
        return;
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<PreloadSortRecord> records(kMemTempAlloc);
    records.reserve(instanceIDs.size());
    for (int32_t instanceID : instanceIDs)
    {
        SerializedObjectIdentifier identifier;
        manager.InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
        int32_t classID = manager.GetSerializedClassID(instanceID);
        records.push_back(PreloadSortRecord{instanceID, identifier.serializedFileIndex,
                                            identifier.localIdentifierInFile,
                                            classID == kScriptClassID ? -1 : 0});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PreloadSortRecord& a, const PreloadSortRecord& b)
                     {
                         if (a.scriptFlag != b.scriptFlag)
                             return a.scriptFlag < b.scriptFlag;
                         if (a.serializedFileIndex != b.serializedFileIndex)
                             return a.serializedFileIndex < b.serializedFileIndex;
                         return a.localIdentifier < b.localIdentifier;
                     });
    for (uint64_t i = 0; i < records.size(); ++i)
        instanceIDs[i] = records[i].instanceID;
}
