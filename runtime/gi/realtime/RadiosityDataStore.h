#pragma once

#include <map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/gi/realtime/SortedGuidSet.h"

namespace Enlighten
{
struct InputWorkspace;
struct VisibilityData;
struct RadSystemCore;
struct ClusterAlbedoWorkspaceMaterialData;
struct RadProbeSetCore;
} // namespace Enlighten
namespace Geo
{
class GeoRGBXTexture;
}
struct GIValueGrid;

// The precomputed data of one radiosity system; every member owned, null
// until loaded. The last five are made together on first use.
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::VisibilityData* visibilityData = nullptr;
    Enlighten::RadSystemCore* system = nullptr; // begins with the system GUID
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* precomputedImage = nullptr;
    GIValueGrid* chartMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    void* dynamicMaterialWorkspace = nullptr;
    void* albedoBuffer = nullptr;
    void* emissiveBuffer = nullptr;
};

// Probe positions, 16 bytes each (x, y, z, w).
struct ProbeSetPositions
{
    dynamic_array<float> positions{kMemDynamicArray}; // 4 floats a probe
    uint32_t GetCount() const { return uint32_t(positions.size() / 4); }
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;
};

struct Hash128KeyLess
{
    bool operator()(const Hash128& a, const Hash128& b) const { return KeyOf(a) < KeyOf(b); }
};

// Loads a scene's GI sections on demand from its GI folder, keeps them by
// hash, and frees them when the realtime GI manager no longer wants them. A
// hash is pending once its data is complete and loaded after CommitPending.
class RadiosityDataStore
{
public:
    RadiosityDataStore() = default;
    ~RadiosityDataStore();
    RadiosityDataStore(const RadiosityDataStore&) = delete;
    RadiosityDataStore& operator=(const RadiosityDataStore&) = delete;

    RadiosityData* FindSystemData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);

    // iws, vis, then rsc, rgb and ecm, then caw; each tried even after an
    // earlier failure. True only when all four steps succeeded.
    bool LoadSystemData(const char* folder, const Hash128& hash);
    // rpc, then pos.
    bool LoadProbeSetData(const char* folder, const Hash128& hash);
    void CommitPending();
    void UnloadSystemData(const Hash128& hash);
    void UnloadProbeSetData(const Hash128& hash);
    void UnloadSystemsNotIn(SortedGuidSet<Hash128>& wanted);
    void UnloadProbeSetsNotIn(SortedGuidSet<Hash128>& wanted);

    SortedGuidSet<Hash128>& GetLoadedSystems() { return m_LoadedSystems; }
    SortedGuidSet<Hash128>& GetPendingSystems() { return m_PendingSystems; }
    SortedGuidSet<Hash128>& GetLoadedProbeSets() { return m_LoadedProbeSets; }
    SortedGuidSet<Hash128>& GetPendingProbeSets() { return m_PendingProbeSets; }

private:
    RadiosityData& SystemRecord(const Hash128& hash);

    SortedGuidSet<Hash128> m_LoadedSystems;
    SortedGuidSet<Hash128> m_PendingSystems;
    std::map<Hash128, RadiosityData, Hash128KeyLess> m_SystemData;
    SortedGuidSet<Hash128> m_LoadedProbeSets;
    SortedGuidSet<Hash128> m_PendingProbeSets;
    std::map<Hash128, ProbeSetData, Hash128KeyLess> m_ProbeSetData;
};

// Frees every member of the record (the kit's blocks through the kit).
void FreeRadiosityData(RadiosityData& data);
