/*
 * Keeps the systems and probe sets registered in the kit matched to what the scene mapping asks
 * for, and drives the kit's frame. A synchronisation loads missing data, adds and removes entries
 * in the kit and then drops data that is no longer wanted. A frame sends albedo, environment and
 * light inputs, starts the solve and uploads the atlas pixels that changed. Systems write straight
 * into atlas records and probe sets straight into m_ProbeCoefficients, so the code flushes the
 * kit's commands or checks that it is idle before it moves, frees or reads what the kit uses.
 */
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenUpdateManager.h"
#include "platform/gikit/GeoRGBXTexture.h"
#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/foundation/utility/SpookyHash.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/realtime/GITextures.h"
#include "runtime/gi/realtime/HLRTManager.h"
#include "runtime/gi/realtime/HLRTThreadGroup.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/texture/SharedTextureData.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/shaders/BuiltinTextures.h"

// Copies bytes 0 to 7 into A and bytes 8 to 15 into B in memory order, so ToHash128 restores
// exactly the same hash. The mapping's input system hashes and the kit's guids are converted into
// each other this way all through this code.
Geo::GeoGuid ToGeoGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid.A, hash.bytes, 8);
    std::memcpy(&guid.B, hash.bytes + 8, 8);
    return guid;
}

Hash128 ToHash128(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(hash.bytes, &guid.A, 8);
    std::memcpy(hash.bytes + 8, &guid.B, 8);
    return hash;
}

namespace
{
EngineString Hex(const Hash128& hash)
{
    return Hash128ToHexString(hash);
}

// A message longer than 511 characters is cut by snprintf, not overrun. Formats with a single %s
// simply leave b unused, which C allows.
void ReportFormatted(int mode, const char* format, const char* a, const char* b = "")
{
    char message[512];
    std::snprintf(message, sizeof(message), format, a, b);
    ReportMessage(message, 0, "", __LINE__, mode, 0);
}

bool RealtimeGIEnabled()
{
    const LightmapSettings* settings = GetLightmapSettingsIfPresent();
    return settings && settings->GetGISettings().m_EnableRealtimeLightmaps;
}

EnlightenSceneMapping* CurrentSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettingsIfPresent();
    return settings ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// Records hold instance IDs instead of pointers, so a texture destroyed elsewhere shows up here as
// null. ID 0 stands for no texture.
Texture2D* FindTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_object_cast<Texture2D>(FindLiveObjectByInstanceID(instanceID)) : nullptr;
}

// Accepts null and returns null if the texture has no CPU-side data, so callers need only one
// check.
uint8_t* TexturePixels(Texture2D* texture)
{
    SharedTextureData* data = texture ? texture->GetTextureData() : nullptr;
    return data ? data->GetLevel(0, 0) : nullptr;
}
} // namespace

// The processor count is read once here; later changes in the thread count come from the CPU usage
// setting alone.
EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(uint32_t(GetAllowedProcessorCount())) {}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The light probes may still point at this object's coefficient array. The pointer is cleared
    // only if it is ours, so another owner's array is left attached.
    if (LightProbes* probes = GetCurrentLightProbes())
        if (probes->GetRealtimeCoefficients() == &m_ProbeCoefficients)
            probes->SetRealtimeCoefficients(nullptr);
    ClearAll();
    if (m_UpdateManager)
    {
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // Released after the update manager, which was created with this thread group in its
    // properties.
    if (m_ThreadGroup)
        m_ThreadGroup->Release();
    m_ThreadGroup = nullptr;
    // With the kit gone no system writes into a deferred record any more.
    for (AtlasTextureRecord* record : m_DeferredAtlasTextures)
    {
        // DestroyAtlasTextureRecord can refuse a record, as ClearAll's use of its result shows, so
        // the count is forced to 0 first.
        record->useCount.store(0, std::memory_order_relaxed);
        DestroyAtlasTextureRecord(record);
    }
    m_DeferredAtlasTextures.clear();
    TAVRO_FREE(kMemGI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = nullptr;
    TAVRO_FREE(kMemGI, m_LightFalloffTable);
    m_LightFalloffTable = nullptr;
}

// ---------------------------------------------------------------------------
// IEnlighten

bool EnlightenRuntimeManager::UpdateRendererEmission(Renderer* renderer, const float* colour)
{
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    if (!mapping || !colour)
        return false;
    const EnlightenRendererInformation* info =
        mapping->GetRendererInformation(renderer ? renderer->GetInstanceID() : 0);
    if (!info || info->systemId < 0 || uint64_t(info->systemId) >= mapping->systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping->systems[uint64_t(info->systemId)];
    RadiosityData* data = m_DataStore.FindSystemData(system.radiositySystemHash);
    if (!data || !UpdateFastEmission(info->instanceHash, *data, colour))
        return false;
    // The data is found by the radiosity hash, but the issue list holds input system hashes,
    // because UpdateInputs turns its entries into kit guids.
    m_AlbedoIssues.push_back(system.inputSystemHash);
    return true;
}

// Only queues the system; rendering happens in the next UpdateInputs. A renderer without an input
// system yields the default hash and is turned down.
bool EnlightenRuntimeManager::RequestAlbedoUpdate(int32_t rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    if (!mapping)
        return false;
    const Hash128 system = mapping->GetInputSystemHashForRenderer(rendererInstanceID);
    if (system == Hash128())
        return false;
    m_AlbedoRequests.push_back(system);
    return true;
}

void EnlightenRuntimeManager::OnSceneLoaded(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    SceneRecord* scene = scenes ? scenes->FindScene(sceneHandle) : nullptr;
    if (!scene)
        return;
    EngineString path = scene->GetPath();
    const int32_t buildIndex = scene->GetBuildIndex();
    // For a scene with a valid index in the build settings, the listed path replaces the record's
    // own. An index outside the list keeps the record's path.
    if (buildIndex != -1)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        if (build && buildIndex >= 0 && size_t(buildIndex) < build->scenes.size())
            path = build->scenes[size_t(buildIndex)];
    }
    // The data folder sits beside the scene: Maps/Town.scene gives Maps/GI/Town.
    const EngineString folder =
        PathAppend(PathAppend(PathParentFolder(path), "GI"), PathRemoveExtension(PathLastComponent(path)));
    SyncSceneData(folder.c_str());
}

void EnlightenRuntimeManager::RequestAllAlbedoUpdates()
{
    for (const RegisteredGuid& entry : m_RegisteredSystems)
        m_AlbedoRequests.push_back(ToHash128(entry.guid));
}

// ---------------------------------------------------------------------------
// Scene synchronisation

void EnlightenRuntimeManager::FlushUpdateManager()
{
    if (m_UpdateManager)
        m_UpdateManager->FlushCommands();
}

// Brings kit, data store and light probes in line with the current scene mapping. The order
// matters: data is loaded before entries are registered, and entries leave the kit before their
// data is unloaded. The folder is used only for data that is not loaded yet; null is treated as an
// empty path.
void EnlightenRuntimeManager::SyncSceneData(const char* folder)
{
    FlushUpdateManager();
    // The wanted sets come from the whole mapping, not from one scene, so whatever the mapping
    // still lists stays registered.
    SortedGuidSet<Hash128> wantedSystems;
    SortedGuidSet<Hash128> wantedProbeSets;
    if (const EnlightenSceneMapping* mapping = CurrentSceneMapping())
    {
        for (const EnlightenSystemInformation& system : mapping->systems)
            wantedSystems.Append(system.radiositySystemHash);
        for (const Hash128& probeSet : mapping->probesets)
            wantedProbeSets.Append(probeSet);
    }
    LightProbes* probes = GetCurrentLightProbes();
    if (probes)
        probes->RebuildProbeSetLookup();

    const char* from = folder ? folder : "";
    for (const Hash128& hash : wantedSystems)
        if (!m_DataStore.FindSystemData(hash) && !m_DataStore.LoadSystemData(from, hash))
        {
            ReportFormatted(kLogModeError, "Failed loading Enlighten system data for hash: 0x%s",
                            Hex(hash).c_str());
            // What did load is dropped, so that the next synchronisation
            // loads the system again rather than registering half of it.
            m_DataStore.UnloadSystemData(hash);
        }
    for (const Hash128& hash : wantedProbeSets)
        if (!m_DataStore.FindProbeSetData(hash))
            m_DataStore.LoadProbeSetData(from, hash);

    const uint32_t probeCount = probes ? uint32_t(probes->GetData().GetProbeCount()) : 0u;
    // The count alone is not enough. Two different groups of probe sets can have the same number
    // of probes but other offsets, and a registered set keeps writing at its old address, so a
    // differing content hash also forces all sets to be added again.
    if (probeCount != m_ProbeCoefficients.size() ||
        !(wantedProbeSets.GetContentHash() == m_DataStore.GetLoadedProbeSets().GetContentHash()))
        ResizeProbeCoefficients(probeCount);

    ProbeSetLookup lookup(kMemGI);
    if (probes)
        lookup = probes->GetData().m_ProbeSetLookup;

    // A rebuild registers what the store already holds; the two calls below then add or remove
    // whatever still differs from the wanted sets.
    if (!m_UpdateManager)
        RebuildUpdateManager();
    SyncSystems(wantedSystems, true);
    SyncProbeSets(wantedProbeSets, lookup, true);

    m_DataStore.CommitPending();
    // By now SyncSystems and SyncProbeSets have taken unwanted entries out of the kit, so it no
    // longer uses the data dropped here.
    m_DataStore.UnloadSystemsNotIn(wantedSystems);
    m_DataStore.UnloadProbeSetsNotIn(wantedProbeSets);
    AddLoadedData(lookup);

    // Set again after the possible resize above, once the array has its final size and address.
    if (probes)
        probes->SetRealtimeCoefficients(&m_ProbeCoefficients);
    if (RealtimeGIEnabled())
    {
        RequestAllAlbedoUpdates();
        std::memset(m_LastEnvironmentSource.bytes, 0xFF, 16);
    }
    // Comes last because it looks up textures through the registered systems and their atlas
    // records, which the steps above create.
    PublishOutputTextures();
}

void EnlightenRuntimeManager::ResizeProbeCoefficients(uint32_t count)
{
    // A registered probe set writes through the address it was added with:
    // take every one out of the kit before the array moves, so that the
    // probe-set synchronisation adds them again at their new addresses.
    FlushUpdateManager();
    if (m_UpdateManager)
        for (const RegisteredGuid& entry : m_RegisteredProbeSets)
        {
            m_UpdateManager->RemoveProbeSet(entry.guid, 0);
            m_SystemHashes.erase(entry.guid);
            m_ProbeSets.erase(entry.guid);
        }
    // Emptying the registered set makes the next DiffSets report all wanted probe sets as new,
    // which is what adds them back.
    m_RegisteredProbeSets.Clear();
    FlushUpdateManager();
    m_ProbeCoefficients.resize_uninitialized(count);
    // The resize leaves memory uninitialized, so the coefficients are zeroed; probes read as black
    // until the kit writes them.
    for (SphericalHarmonicsL2& coefficients : m_ProbeCoefficients)
        std::memset(&coefficients, 0, sizeof(coefficients));
}

// Compares the registered systems with the wanted ones and applies only the difference. A system
// enters m_RegisteredSystems, m_Systems and m_SystemHashes together, and only after the kit has
// accepted it, so one that fails is offered again by the next synchronisation. With unloadData
// false the data stays in the store, which lets RebuildUpdateManager register it in a new kit.
void EnlightenRuntimeManager::SyncSystems(SortedGuidSet<Hash128>& wanted, bool unloadData)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc);
    dynamic_array<RegisteredGuid> toRemove(kMemTempAlloc);
    if (DiffSets(m_RegisteredSystems, wanted, toAdd, toRemove) == 0)
        return;
    for (const RegisteredGuid& entry : toRemove)
    {
        if (m_UpdateManager)
            m_UpdateManager->RemoveSystem(entry.guid, 0);
        // m_SystemHashes is shared with the probe sets, which store their own guids in it.
        m_SystemHashes.erase(entry.guid);
        m_Systems.erase(entry.guid);
        m_RegisteredSystems.Remove(KeyOf(entry));
    }
    bool added = false;
    for (const Hash128& hash : toAdd)
    {
        RadiosityData* data = m_DataStore.FindSystemData(hash);
        if (!data || !data->system || !m_UpdateManager)
        {
            ReportFormatted(kLogModeWarningWithPosition,
                            "Error adding Enlighten system data: %s. RadiosityData is missing.",
                            Hex(hash).c_str());
            continue;
        }
        const Geo::GeoGuid guid = Enlighten::GetSystemGuid(data->system);
        // The kit sets a new system's outputs up on its worker: make the
        // atlas textures here, on the main thread, so that it only finds them.
        PrepareAtlasTextures(guid);
        Enlighten::BaseSystem* system =
            m_UpdateManager->AllocateSystem(data->system, data->inputWorkspace, data->visibilityData, 1);
        if (!system)
        {
            ReportFormatted(kLogModeError, "Error adding Enlighten system %s: Failed to allocate system.",
                            Hex(hash).c_str());
            continue;
        }
        if (!m_UpdateManager->AddSystem(system))
        {
            m_UpdateManager->RemoveSystem(guid, 0);
            ReportFormatted(kLogModeError,
                            "Error adding Enlighten system %s: Failed to add system to manager.",
                            Hex(hash).c_str());
            continue;
        }
        // Once added, the system belongs to the worker's side, so its environment is set through a
        // queued command and not by calling the method here.
        m_UpdateManager->GetWorker()->EnqueueCommand(
            Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
                guid, &Enlighten::BaseSystem::SetEnvironmentGuid, m_EnvironmentGuid));
        m_RegisteredSystems.Append(RegisteredGuid{hash, guid});
        m_Systems[guid] = system;
        m_SystemHashes[guid] = hash;
        // A new system has had no albedo rendered for it, so it queues itself for the next
        // UpdateInputs.
        m_AlbedoRequests.push_back(ToHash128(guid));
        added = true;
    }
    if (m_UpdateManager && (added || !toRemove.empty()))
    {
        m_UpdateManager->SetUpdateCounter(-1);
        // The worker has set the new outputs up once this returns.
        FlushUpdateManager();
    }
    if (unloadData)
        for (const RegisteredGuid& entry : toRemove)
        {
            // Removal may run on the worker after RemoveSystem has returned. The data was handed
            // to the system by pointer, so the queue must be empty before that data goes.
            FlushUpdateManager();
            m_DataStore.UnloadSystemData(entry.hash);
        }
}

// Works like SyncSystems, with the extra need for a lookup that gives each set's first index in
// m_ProbeCoefficients. Call it only when the lookup and the array belong to the same light probes.
void EnlightenRuntimeManager::SyncProbeSets(SortedGuidSet<Hash128>& wanted, const ProbeSetLookup& lookup,
                                            bool unloadData)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc);
    dynamic_array<RegisteredGuid> toRemove(kMemTempAlloc);
    if (DiffSets(m_RegisteredProbeSets, wanted, toAdd, toRemove) == 0)
        return;
    for (const RegisteredGuid& entry : toRemove)
    {
        if (m_UpdateManager)
            m_UpdateManager->RemoveProbeSet(entry.guid, 0);
        m_SystemHashes.erase(entry.guid);
        m_ProbeSets.erase(entry.guid);
        m_RegisteredProbeSets.Remove(KeyOf(entry));
    }
    bool added = false;
    for (const Hash128& hash : toAdd)
    {
        ProbeSetData* data = m_DataStore.FindProbeSetData(hash);
        if (!data || !data->core || !m_UpdateManager)
        {
            ReportFormatted(kLogModeWarningWithPosition,
                            "Error adding Enlighten probeset %s: Data not available.", Hex(hash).c_str());
            continue;
        }
        // A set that the current light probes do not contain has nowhere to write, so it is
        // skipped without a message.
        const int32_t index = LightProbeData::FindProbeSetOffset(lookup, hash);
        if (index < 0)
            continue;
        const int32_t probeCount = Enlighten::GetProbeCount(data->core);
        // Damaged data must not make the kit write past the coefficients.
        if (uint64_t(index) + uint64_t(probeCount > 0 ? probeCount : 0) > m_ProbeCoefficients.size() ||
            (data->positions && data->positions->GetCount() < uint32_t(probeCount)))
        {
            ReportFormatted(kLogModeWarningWithPosition,
                            "Enlighten probe set %s does not fit the light probes: skipped.",
                            Hex(hash).c_str());
            continue;
        }
        // The kit receives the address inside the array itself, with no copy in between. This is
        // why the array may be resized only through ResizeProbeCoefficients, which first takes the
        // sets out.
        Enlighten::BaseProbeSet* probeSet = m_UpdateManager->AllocateProbeSet(
            data->core, 0, data->positions ? data->positions->positions.data() : nullptr, 9,
            reinterpret_cast<float*>(&m_ProbeCoefficients[uint64_t(index)]));
        if (!probeSet)
        {
            ReportFormatted(kLogModeError,
                            "Error adding Enlighten probe set: Failed to allocate probe set %s.",
                            Hex(hash).c_str());
            continue;
        }
        if (!m_UpdateManager->AddProbeSet(probeSet))
        {
            m_UpdateManager->ReleaseProbeSet(probeSet);
            ReportFormatted(kLogModeError,
                            "Error adding Enlighten probe set: Failed to add probe set %s to update manager.",
                            Hex(hash).c_str());
            continue;
        }
        const Geo::GeoGuid guid = Enlighten::GetProbeSetGuid(data->core);
        m_UpdateManager->GetWorker()->EnqueueCommand(
            Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
                guid, &Enlighten::BaseProbeSet::SetEnvironmentGuid, m_EnvironmentGuid));
        m_ProbeSets[guid] = probeSet;
        m_SystemHashes[guid] = hash;
        m_RegisteredProbeSets.Append(RegisteredGuid{hash, guid});
        added = true;
    }
    if (m_UpdateManager && (added || !toRemove.empty()))
        m_UpdateManager->SetUpdateCounter(-1);
    if (unloadData)
        for (const RegisteredGuid& entry : toRemove)
        {
            FlushUpdateManager();
            m_DataStore.UnloadProbeSetData(entry.hash);
        }
}

// Passing empty wanted sets turns every registered entry into a removal. The empty lookup is
// harmless because nothing is added.
void EnlightenRuntimeManager::RemoveAll(bool unloadData)
{
    SortedGuidSet<Hash128> none;
    ProbeSetLookup noProbes(kMemTempAlloc);
    SyncSystems(none, unloadData);
    SyncProbeSets(none, noProbes, unloadData);
}

void EnlightenRuntimeManager::ClearAll()
{
    RemoveAll(true);
    if (m_UpdateManager)
    {
        // Removed systems lower their records' use counts when the kit destroys them, so the kit
        // gets a chance to finish before the loop below tries to free the records.
        m_UpdateManager->Update();
        FlushUpdateManager();
    }
    m_AlbedoRequests.clear();
    m_AlbedoIssues.clear();
    // A record still written by a system cannot go yet: it stays deferred and
    // goes once its count reaches 0.
    for (auto& entry : m_AtlasTextures)
        if (!DestroyAtlasTextureRecord(entry.second))
            m_DeferredAtlasTextures.push_back(entry.second);
    m_AtlasTextures.clear();
    m_Lights.Clear();
    m_GatheredLightHashes.clear();
    m_LastEnvironmentSource = Hash128();
}

// Registers everything in the store. It and RebuildUpdateManager call each other, but the rebuild
// returns early if it gets no update manager, so the two cannot recurse without end.
void EnlightenRuntimeManager::AddLoadedData(const ProbeSetLookup& lookup)
{
    if (!m_UpdateManager)
    {
        RebuildUpdateManager();
        return; // the rebuild added everything loaded
    }
    SyncSystems(m_DataStore.GetLoadedSystems(), true);
    SyncProbeSets(m_DataStore.GetLoadedProbeSets(), lookup, true);
}

int32_t EnlightenRuntimeManager::ComputeWorkerThreadCount(uint32_t processorCount)
{
    const LightmapSettings* settings = GetLightmapSettingsIfPresent();
    float share = float(settings ? settings->GetRuntimeCPUUsage() : 25) / 100.0f;
    share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
    // The product is cut down to a whole number, then held between 1 and the processor count. At
    // the default of 25 percent, 8 processors give 2 threads, while 4 give 1 and so does a usage
    // of 0.
    int32_t count = int32_t(float(processorCount) * share);
    if (count > int32_t(processorCount))
        count = int32_t(processorCount);
    return count < 2 ? 1 : count;
}

// Replaces the kit, for instance when the thread count changes. The loaded data survives because
// RemoveAll is told not to unload it, and AddLoadedData registers it again at the end.
void EnlightenRuntimeManager::RebuildUpdateManager()
{
    RemoveAll(false);
    if (m_UpdateManager)
    {
        // The worker finishes its commands and stops before the manager is released, and the
        // thread group goes only after that.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->ShutdownWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    if (m_ThreadGroup)
        m_ThreadGroup->Release();
    m_ThreadGroup = nullptr;
    // The new kit knows nothing of what was sent to the old one, so the record of lights and
    // environment already handed over is dropped too.
    m_Lights.Clear();
    m_GatheredLightHashes.clear();
    m_LastEnvironmentSource = Hash128();
    // Stored before the kit is created, because Update compares against it each frame to see
    // whether another rebuild is needed.
    m_WorkerThreadCount = uint32_t(ComputeWorkerThreadCount(m_ProcessorCount));

    Enlighten::UpdateManagerProperties properties;
    properties.m_TextureAllocator = &m_TextureAllocator;
    m_ThreadGroup = HLRTThreadGroup::Create(int32_t(m_WorkerThreadCount));
    properties.m_ThreadGroup = m_ThreadGroup;
    m_UpdateManager = HLRTManager::Create(properties);
    if (!m_UpdateManager)
        return;
    PushWorkerProperties(true);
    ProbeSetLookup lookup(kMemGI);
    if (LightProbes* probes = GetCurrentLightProbes())
        lookup = probes->GetData().m_ProbeSetLookup;
    AddLoadedData(lookup);
}

// ---------------------------------------------------------------------------
// The frame

void EnlightenRuntimeManager::Update()
{
    if (!RealtimeGIEnabled() || !m_UpdateManager)
        return;
    if (uint32_t(ComputeWorkerThreadCount(m_ProcessorCount)) != m_WorkerThreadCount)
        RebuildUpdateManager();
    // The null check is repeated because the rebuild above may have failed. A kit still solving
    // skips the whole frame: queued requests stay in their lists and are handled by a later one.
    if (!m_UpdateManager || m_UpdateManager->IsUpdateBusy())
        return;

    UpdateInputs();
    // What the last solve wrote is uploaded before the next one is queued:
    // the worker writes the same pixels the upload reads. An immediate kit
    // has solved by the time its update returns, so it uploads at once.
    UploadChangedOutputs();
    m_UpdateManager->Update();
    // A threaded kit may still be writing: its outputs wait for the next
    // update, as uploading now would read pixels the worker is writing.
    if (!m_UpdateManager->IsUpdateBusy())
        UploadChangedOutputs();
    // Runs after the uploads, so a record is still there when its last changed pixels are sent.
    ReleaseUnusedAtlasTextures();
}

void EnlightenRuntimeManager::UpdateInputs()
{
    if (!m_AlbedoRequests.empty())
    {
        // Only systems whose albedo was rendered move on to the issue list. The request list is
        // emptied either way, so a failed system is not tried again until something requests it.
        for (const Hash128& guid : m_AlbedoRequests)
            if (RenderSystemAlbedo(ToGeoGuid(guid), true, false))
                m_AlbedoIssues.push_back(guid);
        m_AlbedoRequests.clear();
    }

    UpdateEnvironment();
    UpdateLights();
    PushWorkerProperties(false);

    // Issued after the environment, lights and worker properties. The list holds both the systems
    // rendered above and those that UpdateRendererEmission added directly.
    if (!m_AlbedoIssues.empty())
    {
        for (const Hash128& guid : m_AlbedoIssues)
            if (!IssueAlbedoUpdate(ToGeoGuid(guid)))
                ErrorString("Failed to issue albedo update.");
        // Raised once per batch, not per system. GetInspectionVersion mixes it in, so the versions
        // of albedo and emission views change.
        ++m_AlbedoVersion;
        m_AlbedoIssues.clear();
    }
}

void EnlightenRuntimeManager::UploadChangedOutputs()
{
    // The kit's worker writes the pixels during the solve; they are read only
    // once the solve is over.
    if (m_UpdateManager && m_UpdateManager->IsUpdateBusy())
        return;
    bool uploaded = false;
    for (auto& entry : m_AtlasTextures)
        for (int i = 0; i < 3; ++i)
            if (entry.second->changed[i].exchange(false, std::memory_order_acq_rel))
            {
                uploaded = true;
                if (Texture2D* texture = FindTexture(entry.second->textures[i]))
                    texture->Apply(false, false);
            }
    if (uploaded)
        ++m_OutputVersion;
}

void EnlightenRuntimeManager::ReleaseUnusedAtlasTextures()
{
    // The erase call returns the next position, so the iterator moves on by itself only when the
    // record is kept.
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
        if (it->second->useCount.load(std::memory_order_acquire) == 0)
        {
            DestroyAtlasTextureRecord(it->second);
            it = m_AtlasTextures.erase(it);
        }
        else
            ++it;
    // Packs the surviving records to the front in their old order, then cuts off the rest. If the
    // middle one of three is freed, the third moves to position 1 and kept ends at 2.
    uint64_t kept = 0;
    for (uint64_t i = 0; i < m_DeferredAtlasTextures.size(); ++i)
    {
        AtlasTextureRecord* record = m_DeferredAtlasTextures[i];
        if (record->useCount.load(std::memory_order_acquire) == 0)
            DestroyAtlasTextureRecord(record);
        else
            m_DeferredAtlasTextures[kept++] = record;
    }
    m_DeferredAtlasTextures.resize_uninitialized(kept);
}

Enlighten::BaseSystem* EnlightenRuntimeManager::FindSystem(const Geo::GeoGuid& guid) const
{
    auto it = m_Systems.find(guid);
    return it != m_Systems.end() ? it->second : nullptr;
}

// Goes from the kit's guid to the radiosity hash under which the store files the data. The
// optional output is written as soon as the guid is known, even if the data itself is then not
// found.
RadiosityData* EnlightenRuntimeManager::FindRadiosityData(const Geo::GeoGuid& systemGuid,
                                                          Hash128* radiosityHash)
{
    auto it = m_SystemHashes.find(systemGuid);
    if (it == m_SystemHashes.end())
        return nullptr;
    if (radiosityHash)
        *radiosityHash = it->second;
    return m_DataStore.FindSystemData(it->second);
}

// ---------------------------------------------------------------------------
// Output textures

void EnlightenRuntimeManager::PrepareAtlasTextures(const Geo::GeoGuid& systemGuid)
{
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    const EnlightenSystemInformation* system = mapping ? mapping->GetSystem(ToHash128(systemGuid)) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = system ? mapping->GetSystemAtlas(system) : nullptr;
    if (!atlas || atlas->atlasSize <= 0)
        return;
    AtlasTextureRecord*& record = m_AtlasTextures[atlas->atlasHash];
    if (!record)
    {
        record = TavroNew<AtlasTextureRecord>(kMemGI);
        // Counted by each output that attaches; until then the end of the
        // frame may release it.
        record->useCount.store(0, std::memory_order_relaxed);
    }
    for (int slot = 0; slot < 3; ++slot)
        if (record->textures[slot] == 0 || !FindTexture(record->textures[slot]))
        {
            Texture2D* texture = CreateGITexture(atlas->atlasSize, atlas->atlasSize, kAtlasTextureTypes[slot],
                                                 kAtlasTextureNames[slot]);
            record->textures[slot] = texture ? texture->GetInstanceID() : 0;
            // The address is kept so that GetOutputTextureTarget can use it on the worker without
            // looking up the texture object.
            record->pixels[slot] = TexturePixels(texture);
        }
}

// Returns the address of the system's top left texel in the shared atlas, or null if it gets no
// output. The record is set and its count raised only on success, after the last check, so a
// failed request leaves no use behind.
void* EnlightenRuntimeManager::GetOutputTextureTarget(const Geo::GeoGuid& systemGuid,
                                                      AtlasTextureRecord*& record, int32_t outputIndex)
{
    record = nullptr;
    const int slot = outputIndex == 1 ? 1 : 0;
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    const EnlightenSystemInformation* system = mapping ? mapping->GetSystem(ToHash128(systemGuid)) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = system ? mapping->GetSystemAtlas(system) : nullptr;
    if (!atlas)
        return nullptr;
    RadiosityData* data = m_DataStore.FindSystemData(system->radiositySystemHash);
    int32_t width = 0, height = 0;
    if (data && data->system)
        Enlighten::GetOutputSize(data->system, width, height);
    // An edge that touches the border is allowed: in an atlas of 128, offset 88 with width 40 ends
    // at 128 and fits, while offset 96 ends at 136 and is refused. Without this test the kit would
    // write into other rows or past the texture.
    if (system->atlasOffsetX < 0 || system->atlasOffsetY < 0 ||
        system->atlasOffsetX + width > atlas->atlasSize || system->atlasOffsetY + height > atlas->atlasSize)
    {
        ReportFormatted(kLogModeError, "GI system %s does not fit its atlas %s: it gets no output.",
                        Hex(system->inputSystemHash).c_str(), Hex(atlas->atlasHash).c_str());
        return nullptr;
    }
    auto found = m_AtlasTextures.find(atlas->atlasHash);
    if (found == m_AtlasTextures.end() || found->second->pixels[slot] == nullptr)
    {
        // Asked on the main thread without the synchronisation's preparation.
        PrepareAtlasTextures(systemGuid);
        found = m_AtlasTextures.find(atlas->atlasHash);
        if (found == m_AtlasTextures.end())
            return nullptr;
    }
    AtlasTextureRecord* atlasRecord = found->second;
    uint8_t* pixels = atlasRecord->pixels[slot];
    if (!pixels)
        return nullptr;
    atlasRecord->useCount.fetch_add(1, std::memory_order_acq_rel);
    const size_t rowBytes = size_t(GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32));
    // Slot 2 is not written by the solve. It is filled from the precomputed image, once, when
    // output 1 attaches.
    if (slot == 1 && atlasRecord->pixels[2] && data && data->precomputedImage)
    {
        const Geo::GeoRGBXTexture& image = *data->precomputedImage;
        // The image has its own size, apart from the output size tested above, so rows are clipped
        // to the atlas: at offset 100 in an atlas of 128, an image 40 wide copies 28 texels.
        const int32_t copyWidth = image.GetWidth() < atlas->atlasSize - system->atlasOffsetX
                                      ? image.GetWidth()
                                      : atlas->atlasSize - system->atlasOffsetX;
        for (int32_t y = 0; y < image.GetHeight() && system->atlasOffsetY + y < atlas->atlasSize; ++y)
            std::memcpy(atlasRecord->pixels[2] + size_t(system->atlasOffsetY + y) * rowBytes +
                            size_t(system->atlasOffsetX) * 4,
                        image.GetPixels() + size_t(y) * size_t(image.GetWidth()), size_t(copyWidth) * 4);
        atlasRecord->changed[2].store(true, std::memory_order_release);
    }
    // Flagged even before the first solve, so the texture's present content is uploaded.
    atlasRecord->changed[slot].store(true, std::memory_order_release);
    record = atlasRecord;
    // With 4 bytes per texel, an atlas 128 wide has rows of 512 bytes, so offset (32, 16) starts
    // at 16 * 512 + 32 * 4 = 8320.
    return pixels + size_t(system->atlasOffsetY) * rowBytes + size_t(system->atlasOffsetX) * 4;
}

// The pitch is that of the whole atlas, not of the system's rectangle, because the next output row
// lies one full atlas row further on. Returns 0 if the system has no atlas, a case in which
// GetOutputTextureTarget returns null as well.
int32_t EnlightenRuntimeManager::GetAtlasRowBytes(const Geo::GeoGuid& systemGuid) const
{
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    const EnlightenSystemInformation* system = mapping ? mapping->GetSystem(ToHash128(systemGuid)) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = system ? mapping->GetSystemAtlas(system) : nullptr;
    return atlas ? GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32) : 0;
}

// The radiosity hash must belong to a registered system, since its guid is what leads to the
// atlas. The result is the whole shared atlas texture, not a cutout; callers that want one
// system's part apply its offset.
Texture2D* EnlightenRuntimeManager::GetSystemOutputTexture(const Hash128& radiositySystemHash, int32_t index)
{
    if (index < 0 || index > 2)
        return nullptr;
    const RegisteredGuid* registered = m_RegisteredSystems.Find(KeyOf(radiositySystemHash));
    const EnlightenSceneMapping* mapping = CurrentSceneMapping();
    if (!registered || !mapping)
        return nullptr;
    const EnlightenSystemInformation* system = mapping->GetSystem(ToHash128(registered->guid));
    const EnlightenSystemAtlasInformation* atlas = system ? mapping->GetSystemAtlas(system) : nullptr;
    if (!atlas)
        return nullptr;
    auto found = m_AtlasTextures.find(atlas->atlasHash);
    if (found == m_AtlasTextures.end() || found->second->textures[index] == 0)
        return nullptr;
    return dynamic_object_cast<Texture2D>(InstanceIDToObject(found->second->textures[index]));
}

void EnlightenRuntimeManager::PublishOutputTextures()
{
    LightmapSettings* settings = GetLightmapSettingsIfPresent();
    if (!settings)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<RealtimeLightmapTextureIDs> triples(kMemTempAlloc);
    const TextureID black = GetBuiltinBlackTextureID();
    // Adds one entry per atlas, even for one without a usable system, so positions in the list
    // match those in systemAtlases. Black stands in for whatever is missing.
    for (const EnlightenSystemAtlasInformation& atlas : mapping.systemAtlases)
    {
        RealtimeLightmapTextureIDs ids{black, black, black};
        if (atlas.firstSystemId >= 0 && uint64_t(atlas.firstSystemId) < mapping.systems.size())
        {
            const EnlightenSystemInformation& system = mapping.systems[uint64_t(atlas.firstSystemId)];
            Texture2D* textures[3];
            // The systems of an atlas share its textures, so asking through the first one is
            // enough.
            for (int i = 0; i < 3; ++i)
                textures[i] = GetSystemOutputTexture(system.radiositySystemHash, i);
            if (!textures[0])
                ReportFormatted(kLogModeWarningWithPosition, "GI output for inputsystem: %s (%s) is missing.",
                                Hex(system.inputSystemHash).c_str(), Hex(system.radiositySystemHash).c_str());
            ids.lightmap = textures[0] ? textures[0]->GetTextureID() : black;
            ids.directionality = textures[1] ? textures[1]->GetTextureID() : black;
            ids.normal = textures[2] ? textures[2]->GetTextureID() : black;
        }
        triples.push_back(ids);
    }
    settings->SetRealtimeLightmapTextures(triples.data(), int32_t(triples.size()));
}

// ---------------------------------------------------------------------------
// Inspection textures

Hash128 EnlightenRuntimeManager::GetInspectionVersion(const Geo::GeoGuid& systemGuid, int32_t type) const
{
    uint64_t words[2] = {systemGuid.A, systemGuid.B};
    ComputeSpookyHash128(&type, sizeof(type), &words[0], &words[1]);
    if (type == 1 || type == 2)
        ComputeSpookyHash128(&m_AlbedoVersion, sizeof(m_AlbedoVersion), &words[0], &words[1]);
    else if (type == 3 || type == 4 || type == 7)
        ComputeSpookyHash128(&m_OutputVersion, sizeof(m_OutputVersion), &words[0], &words[1]);
    Hash128 version;
    std::memcpy(version.bytes, words, 16);
    return version;
}

// Gathers a copy of the requested data into a temporary array of 4 bytes per texel, then moves it
// into a new texture. Types 1 and 2 read the albedo and emissive data, 3 and 4 read outputs 0 and
// 1, and 7 reads the input lighting. Unknown types and missing data return null.
Texture2D* EnlightenRuntimeManager::CreateInspectionTexture(const Geo::GeoGuid& systemGuid, int32_t type)
{
    RadiosityData* data = FindRadiosityData(systemGuid);
    if (!data || !data->system)
        return nullptr;
    int32_t width = 0, height = 0;
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    if (type == 1 || type == 2)
    {
        const uint8_t* source = type == 1 ? data->albedoTextureData : data->emissiveTextureData;
        if (!source || !Enlighten::GetAlbedoSize(data->system, width, height))
            return nullptr;
        pixels.assign(source, source + size_t(width) * size_t(height) * 4);
    }
    else if (type == 3 || type == 4)
    {
        // The kit's workers write the output pixels in place: a solve still
        // running finishes before they are read.
        if (m_UpdateManager && m_UpdateManager->IsUpdateBusy())
            m_UpdateManager->FlushCommands();
        Texture2D* output = nullptr;
        auto it = m_SystemHashes.find(systemGuid);
        if (it != m_SystemHashes.end())
            output = GetSystemOutputTexture(it->second, type - 3);
        const EnlightenSceneMapping* mapping = CurrentSceneMapping();
        const EnlightenSystemInformation* system =
            mapping ? mapping->GetSystem(ToHash128(systemGuid)) : nullptr;
        const uint8_t* source = TexturePixels(output);
        if (!source || !system || !Enlighten::GetOutputSize(data->system, width, height))
            return nullptr;
        // Source rows are as long as the atlas and target rows only as long as the system, so the
        // rectangle is copied row by row.
        const size_t rowBytes = size_t(output->GetDataWidth()) * 4;
        pixels.resize_uninitialized(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(pixels.data() + size_t(y) * size_t(width) * 4,
                        source + size_t(system->atlasOffsetY + y) * rowBytes +
                            size_t(system->atlasOffsetX) * 4,
                        size_t(width) * 4);
    }
    else if (type == 7)
    {
        if (!m_UpdateManager || !data->inputWorkspace)
            return nullptr;
        const int32_t entries = Enlighten::GetInputWorkspaceEntryCount(data->inputWorkspace);
        // Lays the entries out in a nearly square image. The extra row guarantees room: 10 entries
        // give a width of 3 and a height of 10 / 3 + 1 = 4, so 12 texels. Without entries the
        // image is 1 by 1.
        width = entries > 0 ? int32_t(std::sqrt(double(entries))) : 1;
        width = width < 1 ? 1 : width;
        height = int32_t(entries / width + 1);
        dynamic_array<float> lighting(kMemTempAlloc);
        lighting.resize_initialized(uint64_t(entries > 0 ? entries : 0) * 4, 0.0f);
        bool copied = false;
        Enlighten::CopyInputLightingBufferInfo info{systemGuid, lighting.data(), entries, &copied};
        FlushUpdateManager();
        m_UpdateManager->GetWorker()->EnqueueCommand(
            Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                &Enlighten::CopyInputLightingBuffer, info));
        // The worker writes into lighting and copied, which are local to this call, so it must be
        // done before they are read or go out of scope.
        FlushUpdateManager();
        pixels.resize_initialized(size_t(width) * size_t(height) * 4, 0);
        // If the worker did not report a copy, the loop does not run and the image stays zero.
        // Unused texels at the end remain zero too.
        for (int32_t i = 0; copied && i < entries; ++i)
        {
            const float* value = lighting.data() + size_t(i) * 4;
            const ColorRGBA colour(ColorRGBAf(value[0], value[1], value[2], value[3]));
            std::memcpy(pixels.data() + size_t(i) * 4, &colour, 4);
        }
    }
    else
        return nullptr;

    char name[64];
    std::snprintf(name, sizeof(name), "Tavro GI textype:%d (%dx%d)", type, width, height);
    Texture2D* texture = CreateGITexture(width, height, type, name);
    uint8_t* target = TexturePixels(texture);
    // Without writable pixels the result of CreateGITexture is returned as it is, which may be
    // null or an unfilled texture.
    if (!target)
        return texture;
    std::memcpy(target, pixels.data(), size_t(width) * size_t(height) * 4);
    texture->Apply(false, false);
    return texture;
}
