#pragma once

#include <cstdint>
#include <map>

#include "platform/gikit/EnlightenTypes.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/gi/IEnlighten.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/realtime/GIOutputTextures.h"
#include "runtime/gi/realtime/RadiosityDataStore.h"
#include "runtime/gi/realtime/SortedGuidSet.h"

class HLRTManager;
class Texture2D;
namespace Enlighten
{
class BaseSystem;
class BaseProbeSet;
} // namespace Enlighten

// The registrations the manager keeps: a data hash and the GUID the kit knows
// the system or probe set by (32 bytes), and a light's GI hash with its
// instance ID (24 bytes).
struct RegisteredGuid
{
    Hash128 hash;
    Geo::GeoGuid guid;
};
struct GILightEntry
{
    Hash128 hash;
    int32_t instanceID = 0;
};

// The one runtime object of realtime GI: keeps the kit in step with the
// loaded scenes' scene mapping, feeds it lights, environment and albedo once
// a frame, lets it solve and uploads what it wrote into the atlas textures.
// Main thread only; the kit's solver runs on its worker threads.
class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager();
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    bool UpdateRendererEmission(Renderer* renderer, const float* colour) override;
    bool RequestAlbedoUpdate(int32_t rendererInstanceID) override;
    void OnSceneLoaded(int32_t sceneHandle) override;
    void SyncSceneData(const char* folder) override;
    void RequestAllAlbedoUpdates() override;

    void Update();
    // The frame's input work (albedo, environment, lights, solver settings,
    // albedo issues), steps 4 to 8 of Update.
    void UpdateInputs();
    void ClearAll();
    void RemoveAll(bool unloadData);
    // Usage percent of the current lightmap settings (25 without) times the
    // processor count, truncated; below 2 gives 1.
    static int32_t ComputeWorkerThreadCount(uint32_t processorCount);
    void RebuildUpdateManager();
    void AddLoadedData(const ProbeSetLookup& lookup);

    // Output textures.
    // The write target of a system's output: its rectangle's first texel in
    // the atlas texture of the slot; null (and a null record) when the system
    // or its atlas is not mapped or the system does not fit its atlas.
    void* GetOutputTextureTarget(const Geo::GeoGuid& systemGuid, AtlasTextureRecord*& record,
                                 int32_t outputIndex);
    int32_t GetAtlasRowBytes(const Geo::GeoGuid& systemGuid) const;
    Texture2D* GetSystemOutputTexture(const Hash128& radiositySystemHash, int32_t index);
    // A readable texture of one kind of the system's GI data (types 1 to 4
    // and 7), named "Tavro GI textype:%d (%dx%d)"; null for other types or
    // missing data. The caller owns it.
    Texture2D* CreateInspectionTexture(const Geo::GeoGuid& systemGuid, int32_t type);
    // What an inspection texture of the type would show, changing whenever it does.
    Hash128 GetInspectionVersion(const Geo::GeoGuid& systemGuid, int32_t type) const;

    // Input feeds.
    void PushWorkerProperties(bool force);
    void UpdateLights();
    void UpdateEnvironment();
    bool RenderSystemAlbedo(const Geo::GeoGuid& systemGuid, bool emission, bool allEmission);
    bool IssueAlbedoUpdate(const Geo::GeoGuid& systemGuid);
    bool UpdateFastEmission(const Hash128& instanceHash, RadiosityData& data, const float colour[4]);
    const float* GetLightFalloffTable();
    // The kit's record of a spot light (its GUID the light's GI hash).
    static Enlighten::Spotlight MakeSpotlight(const Hash128& hash, const struct LightNode& light,
                                              const float* falloffTable);

    // Fills the cube buffer's 6 faces of resolution^2 RGBA floats from the
    // render settings' ambient; false for a null buffer or a failed capture.
    static bool CaptureEnvironment(int32_t resolution, float* buffer);

    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    uint32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    uint32_t GetProcessorCount() const { return m_ProcessorCount; }
    // The device's cores as the worker count sees them.
    void SetProcessorCount(uint32_t count) { m_ProcessorCount = count; }
    uint32_t GetAlbedoVersion() const { return m_AlbedoVersion; }
    uint32_t GetOutputVersion() const { return m_OutputVersion; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    RadiosityDataStore& GetDataStore() { return m_DataStore; }
    SortedGuidSet<RegisteredGuid>& GetRegisteredSystems() { return m_RegisteredSystems; }
    SortedGuidSet<RegisteredGuid>& GetRegisteredProbeSets() { return m_RegisteredProbeSets; }
    SortedGuidSet<GILightEntry>& GetLights() { return m_Lights; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeCoefficients() const { return m_ProbeCoefficients; }
    const std::map<Hash128, AtlasTextureRecord*, Hash128KeyLess>& GetAtlasTextures() const
    {
        return m_AtlasTextures;
    }
    const dynamic_array<Hash128>& GetAlbedoRequests() const { return m_AlbedoRequests; }
    Enlighten::BaseSystem* FindSystem(const Geo::GeoGuid& guid) const;
    Hash128 GetLastEnvironmentSource() const { return m_LastEnvironmentSource; }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }

private:
    struct GuidLess
    {
        bool operator()(const Geo::GeoGuid& a, const Geo::GeoGuid& b) const { return a < b; }
    };

    void SyncSystems(SortedGuidSet<Hash128>& wanted, bool unloadData);
    void SyncProbeSets(SortedGuidSet<Hash128>& wanted, const ProbeSetLookup& lookup, bool unloadData);
    void ResizeProbeCoefficients(uint32_t count);
    // Makes the atlas record and textures a system's outputs will write into.
    void PrepareAtlasTextures(const Geo::GeoGuid& systemGuid);
    void PublishOutputTextures();
    void UploadChangedOutputs();
    void ReleaseUnusedAtlasTextures();
    void FlushUpdateManager();
    void SendLight(const GILightEntry& entry, const struct LightNode& light);
    RadiosityData* FindRadiosityData(const Geo::GeoGuid& systemGuid, Hash128* radiosityHash = nullptr);

    dynamic_array<Hash128> m_AlbedoRequests{kMemGI};
    dynamic_array<Hash128> m_AlbedoIssues{kMemGI};
    uint32_t m_AlbedoVersion = 0;
    uint32_t m_OutputVersion = 0;
    RadiosityDataStore m_DataStore;
    uint32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::IThreadGroup* m_ThreadGroup = nullptr; // the update manager's, released after it
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    TavroGPUTextureAllocator m_TextureAllocator;
    std::map<Geo::GeoGuid, Hash128, GuidLess> m_SystemHashes;
    std::map<Geo::GeoGuid, Enlighten::BaseSystem*, GuidLess> m_Systems;
    std::map<Hash128, AtlasTextureRecord*, Hash128KeyLess> m_AtlasTextures;
    SortedGuidSet<GILightEntry> m_Lights;
    // The light hashes last gathered, in gathering order; emptied with m_Lights.
    dynamic_array<Hash128> m_GatheredLightHashes{kMemGI};
    std::map<Geo::GeoGuid, Enlighten::BaseProbeSet*, GuidLess> m_ProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeCoefficients{kMemDynamicArray};
    SortedGuidSet<RegisteredGuid> m_RegisteredSystems;
    SortedGuidSet<RegisteredGuid> m_RegisteredProbeSets;
    // Records ClearAll could not release while systems still wrote into them.
    dynamic_array<AtlasTextureRecord*> m_DeferredAtlasTextures{kMemGI};

    Hash128 m_LastEnvironmentSource;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentGuid{0, 8};

    uint32_t m_ProcessorCount = 1;
    float* m_LightFalloffTable = nullptr;
};

// Converts between the engine's and the kit's 16-byte identifiers.
Geo::GeoGuid ToGeoGuid(const Hash128& hash);
Hash128 ToHash128(const Geo::GeoGuid& guid);
