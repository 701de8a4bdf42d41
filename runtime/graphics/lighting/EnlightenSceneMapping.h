#pragma once

#include <cstdint>
#include <utility>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/system/Hash128.h"

class Object;

// The part of the lightmap or GI arrays one loaded scene owns.
struct SceneRange
{
    uint8_t reserved[16] = {};
    int32_t sceneHandle = 0;
    int32_t first = 0;
    int32_t count = 0;
};

using SceneRanges = dynamic_array<SceneRange>;

// Nothing for count 0; otherwise the list becomes the one range (scene, 0, count).
void SetSingleSceneRange(int32_t sceneHandle, int32_t count, SceneRanges& ranges);
SceneRange& AddSceneRange(int32_t sceneHandle, int32_t first, int32_t count, SceneRanges& ranges);
// The position of the scene's range, -1 when it has none.
int FindSceneRange(int32_t sceneHandle, const SceneRanges& ranges);

struct EnlightenRendererInformation
{
    int32_t rendererInstanceID = 0;
    float dynamicLightmapSTInSystem[4] = {};
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> renderer(rendererInstanceID);
        transfer.Transfer(renderer, "renderer");
        rendererInstanceID = renderer.GetInstanceID();
        Vector4f st(dynamicLightmapSTInSystem[0], dynamicLightmapSTInSystem[1], dynamicLightmapSTInSystem[2],
                    dynamicLightmapSTInSystem[3]);
        transfer.Transfer(st, "dynamicLightmapSTInSystem");
        dynamicLightmapSTInSystem[0] = st.x;
        dynamicLightmapSTInSystem[1] = st.y;
        dynamicLightmapSTInSystem[2] = st.z;
        dynamicLightmapSTInSystem[3] = st.w;
        transfer.Transfer(systemId, "systemId");
        transfer.Transfer(instanceHash, "instanceHash");
    }
};

struct EnlightenSystemInformation
{
    int32_t rendererIndex = 0;
    int32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Stored unsigned.
        uint32_t index = uint32_t(rendererIndex), size = uint32_t(rendererSize);
        transfer.Transfer(index, "rendererIndex");
        transfer.Transfer(size, "rendererSize");
        rendererIndex = int32_t(index);
        rendererSize = int32_t(size);
        transfer.Transfer(atlasIndex, "atlasIndex");
        transfer.Transfer(atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(atlasOffsetY, "atlasOffsetY");
        transfer.Transfer(inputSystemHash, "inputSystemHash");
        transfer.Transfer(radiositySystemHash, "radiositySystemHash");
    }
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(atlasSize, "atlasSize");
        transfer.Transfer(atlasHash, "atlasHash");
        transfer.Transfer(firstSystemId, "firstSystemId");
    }
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSystemId, "firstSystemId");
        transfer.Transfer(numChunksInX, "numChunksInX");
        transfer.Transfer(numChunksInY, "numChunksInY");
    }
};

// The realtime-GI data of every loaded scene in single arrays, with the
// range of systems each scene owns.
struct EnlightenSceneMapping
{
    dynamic_array<EnlightenRendererInformation> renderers =
        dynamic_array<EnlightenRendererInformation>(kMemGI);
    dynamic_array<EnlightenSystemInformation> systems = dynamic_array<EnlightenSystemInformation>(kMemGI);
    dynamic_array<Hash128> probesets = dynamic_array<Hash128>(kMemGI);
    dynamic_array<EnlightenSystemAtlasInformation> systemAtlases =
        dynamic_array<EnlightenSystemAtlasInformation>(kMemGI);
    dynamic_array<EnlightenTerrainChunksInformation> terrainChunks =
        dynamic_array<EnlightenTerrainChunksInformation>(kMemGI);
    SceneRanges sceneRanges = SceneRanges(kMemGI);
    // (renderer instance ID, renderer index), sorted by ID, one per ID.
    dynamic_array<std::pair<int32_t, int32_t>> rendererLookup =
        dynamic_array<std::pair<int32_t, int32_t>>(kMemGI);

    // Appends other's data after this mapping's, as the scene's range.
    void AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Removes range k and its data; answers (first atlas index to shift,
    // shift) for the owners of atlas indices, (-1, 0) when nothing moves.
    std::pair<int32_t, int32_t> RemoveSceneRange(int rangeIndex);
    void BuildRendererLookup();
    // The renderer's first entry, or null.
    const EnlightenRendererInformation* GetRendererInformation(int32_t rendererInstanceID) const;

    // Read-only lookups. A stored index that falls outside its array (a
    // mapping that breaks its own invariants) answers "not found".
    // The system's first renderer entry (null) and their count (0) for an
    // index outside the systems.
    const EnlightenRendererInformation* GetSystemRenderers(int32_t systemIndex) const;
    int32_t GetSystemRendererCount(int32_t systemIndex) const;
    // The zero hash for a renderer without an entry.
    Hash128 GetInputSystemHashForRenderer(int32_t rendererInstanceID) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void GetProbesetHashes(dynamic_array<Hash128>& out) const;
    // The first system with that input hash: its index (-1) or itself (null).
    int32_t GetSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* GetSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlasByHash(const Hash128& inputSystemHash) const;
    // The terrain whose first chunk system the renderer draws; the outputs are
    // left as they were when there is none.
    bool GetTerrainChunks(int32_t terrainRendererInstanceID, int32_t& firstSystem,
                          int32_t* chunksInX = nullptr, int32_t* chunksInY = nullptr) const;
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksInX, int32_t& chunksInY) const;
    // Scale and offset of one chunk system's part of the terrain.
    bool GetTerrainChunkUVST(Vector4f& out, int32_t terrainRendererInstanceID,
                             const Hash128& chunkHash) const;
    int32_t FindSceneRange(int32_t sceneHandle) const { return ::FindSceneRange(sceneHandle, sceneRanges); }
    // The whole mapping becomes the one scene's.
    void AssignToSingleScene(int32_t sceneHandle);

    // Scene ranges and the lookup are not stored; every read rebuilds the
    // lookup.
    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderers, "m_Renderers");
        transfer.Transfer(systems, "m_Systems");
        transfer.Transfer(probesets, "m_Probesets");
        transfer.Transfer(systemAtlases, "m_SystemAtlases");
        transfer.Transfer(terrainChunks, "m_TerrainChunks");
        if constexpr (TransferFunction::IsReading())
            BuildRendererLookup();
    }
};

// Every loaded renderer (class 25 and derived classes) that is not an asset.
void CollectSceneRenderers(dynamic_array<Object*>& out);
