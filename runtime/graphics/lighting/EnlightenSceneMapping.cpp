/*
 * Keeps the lighting data of several scenes merged in shared arrays that refer to each other by
 * index. Renderers and terrains name systems, systems name renderers and atlases, and each scene
 * range marks a consecutive run of systems. Appending a scene therefore shifts the new indices up,
 * and removing one shifts the later indices down. Both end by rebuilding the sorted renderer
 * lookup, which the renderer queries depend on. The queries follow these indices and answer null,
 * 0, -1, false or an empty hash when nothing matches.
 */
#include "runtime/graphics/lighting/EnlightenSceneMapping.h"
#include "runtime/foundation/object/ClassTable.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"

namespace
{

template <class T> void AppendAll(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Erases the half-open range [first, last) after clamping it to the array: with 5 elements, 3 to 9
// erases elements 3 and 4. A last below first erases nothing.
template <class T> void EraseRange(dynamic_array<T>& array, int64_t first, int64_t last)
{
    first = std::clamp<int64_t>(first, 0, int64_t(array.size()));
    last = std::clamp<int64_t>(last, first, int64_t(array.size()));
    array.erase(array.begin() + first, array.begin() + last);
}
} // namespace

// A count of 0 returns before the clear, so ranges already present stay. A caller that wants them
// gone must clear them first, as AssignToSingleScene does.
void SetSingleSceneRange(int32_t sceneHandle, int32_t count, SceneRanges& ranges)
{
    if (count == 0)
        return;
    ranges.clear();
    AddSceneRange(sceneHandle, 0, count, ranges);
}

// The returned reference points into ranges, so use it before ranges changes again. A scene handle
// that is already present is not detected, and FindSceneRange then returns the earlier entry.
SceneRange& AddSceneRange(int32_t sceneHandle, int32_t first, int32_t count, SceneRanges& ranges)
{
    SceneRange& range = ranges.emplace_back();
    range.sceneHandle = sceneHandle;
    range.first = first;
    range.count = count;
    return range;
}

// The result is the position RemoveSceneRange expects. Its -1 may be passed on as well, since that
// call then changes nothing.
int FindSceneRange(int32_t sceneHandle, const SceneRanges& ranges)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int(i);
    return -1;
}

// The indices in other start at 0 and are moved behind what is already here. With 10 renderers, 3
// systems and 2 atlases present, an added system with rendererIndex 4 and atlasIndex 1 ends up
// with 14 and 3. One new range covers all the added systems; the ranges that other holds are not
// copied.
void EnlightenSceneMapping::AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // These sizes are both the offsets to add and the positions where the new elements begin, so
    // they must be read before anything is appended.
    const int32_t R = int32_t(renderers.size());
    const int32_t S = int32_t(systems.size());
    const int32_t A = int32_t(systemAtlases.size());
    const size_t T = terrainChunks.size();
    AddSceneRange(sceneHandle, S, int32_t(other.systems.size()), sceneRanges);
    AppendAll(renderers, other.renderers);
    AppendAll(systems, other.systems);
    AppendAll(systemAtlases, other.systemAtlases);
    AppendAll(terrainChunks, other.terrainChunks);
    // Each loop starts at the first added element, because the indices of the older elements are
    // already right and must not be shifted.
    for (size_t i = size_t(R); i < renderers.size(); ++i)
        renderers[i].systemId += S;
    for (size_t i = size_t(S); i < systems.size(); ++i)
    {
        systems[i].rendererIndex += R;
        systems[i].atlasIndex += A;
    }
    for (size_t i = size_t(A); i < systemAtlases.size(); ++i)
        systemAtlases[i].firstSystemId += S;
    for (size_t i = T; i < terrainChunks.size(); ++i)
        terrainChunks[i].firstSystemId += S;
    BuildRendererLookup();
}

// Returns how atlas indices held elsewhere must change: the first old index that moved, and the
// negative amount to add. Removing atlases 2 to 4 gives {5, -3}, so old atlas 5 is now 2. {-1, 0}
// means no atlas needs renumbering.
std::pair<int32_t, int32_t> EnlightenSceneMapping::RemoveSceneRange(int rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= sceneRanges.size())
        return {-1, 0};
    const SceneRange range = sceneRanges[size_t(rangeIndex)];
    // Must be read before the erase below changes the number of ranges.
    const bool wasLast = size_t(rangeIndex) + 1 == sceneRanges.size();
    const int64_t s = range.first;
    const int64_t n = range.count;
    // An empty range owns nothing to read or shift, and a range past the
    // systems (a damaged mapping) cannot say what it owns: only the range goes.
    if (n <= 0 || s < 0 || s + n > int64_t(systems.size()))
    {
        if (n > 0)
            ErrorFormat(
                "GI scene range %d (systems %lld..%lld) lies outside the %zu systems; only the range is "
                "removed.",
                rangeIndex, static_cast<long long>(s), static_cast<long long>(s + n - 1), systems.size());
        sceneRanges.erase(sceneRanges.begin() + rangeIndex);
        return {-1, 0};
    }

    const EnlightenSystemInformation& firstSystem = systems[size_t(s)];
    const EnlightenSystemInformation& lastSystem = systems[size_t(s + n - 1)];
    // The renderers of a scene are taken as one block, from the start of its first system to the
    // end of its last, so systems must list their renderers in system order. The sum is made in 64
    // bits so that it cannot overflow, and the clamps keep the block inside the array and never
    // reversed.
    const int64_t r0 = std::clamp<int64_t>(firstSystem.rendererIndex, 0, int64_t(renderers.size()));
    const int64_t r1 = std::clamp<int64_t>(int64_t(lastSystem.rendererIndex) + lastSystem.rendererSize, r0,
                                           int64_t(renderers.size()));
    // Atlas indices may repeat or be out of order among the systems, so the lowest and highest are
    // searched for: indices 3, 2, 3 remove atlases 2 and 3.
    int64_t a0 = systems[size_t(s)].atlasIndex, a1 = a0;
    for (int64_t i = s; i < s + n; ++i)
    {
        a0 = std::min<int64_t>(a0, systems[size_t(i)].atlasIndex);
        a1 = std::max<int64_t>(a1, systems[size_t(i)].atlasIndex);
    }

    // All bounds are known by now. They come from the systems, so they could not be read after
    // this erase, and firstSystem and lastSystem must not be used from here on.
    EraseRange(renderers, r0, r1);
    EraseRange(systems, s, s + n);
    sceneRanges.erase(sceneRanges.begin() + rangeIndex);
    EraseRange(systemAtlases, a0, a1 + 1);

    // What followed the erased block now starts at r0, so the shift begins there. The loops below
    // use the same idea for the other arrays.
    for (size_t i = size_t(r0); i < renderers.size(); ++i)
        renderers[i].systemId -= int32_t(n);
    for (size_t i = size_t(s); i < systems.size(); ++i)
    {
        systems[i].rendererIndex -= int32_t(r1 - r0);
        systems[i].atlasIndex -= int32_t(a1 + 1 - a0);
    }
    // Ranges must stand in the same order as their systems, since only those behind the removed
    // one are moved.
    for (size_t i = size_t(rangeIndex); i < sceneRanges.size(); ++i)
        sceneRanges[i].first -= int32_t(n);
    // The start is clamped as EraseRange clamps it; a negative a0 would otherwise become a huge
    // unsigned position.
    for (size_t i = size_t(std::clamp<int64_t>(a0, 0, int64_t(systemAtlases.size())));
         i < systemAtlases.size(); ++i)
        systemAtlases[i].firstSystemId -= int32_t(n);
    // Terrains are sorted out by their first system. With systems 4 to 6 removed, a terrain at 5
    // goes, one at 9 moves to 6 and one at 2 stays. After an erase the next terrain sits at i, so
    // i is not advanced.
    for (size_t i = 0; i < terrainChunks.size();)
    {
        const int64_t id = terrainChunks[i].firstSystemId;
        if (id >= s && id < s + n)
        {
            terrainChunks.erase(terrainChunks.begin() + int64_t(i));
            continue;
        }
        if (id >= s + n)
            terrainChunks[i].firstSystemId -= int32_t(n);
        ++i;
    }
    BuildRendererLookup();

    // Nothing stood behind the last range, so there is no shift to report.
    if (wasLast)
        return {-1, 0};
    return {int32_t(a1 + 1), int32_t(a0 - a1 - 1)};
}

// Builds pairs of instance ID and position in renderers, sorted by ID. It must run after every
// change to the renderers' order or number. The sort is stable and unique keeps the first of equal
// IDs, so a renderer listed at positions 2 and 7 is found at 2.
void EnlightenSceneMapping::BuildRendererLookup()
{
    rendererLookup.clear();
    for (size_t i = 0; i < renderers.size(); ++i)
        rendererLookup.push_back({renderers[i].rendererInstanceID, int32_t(i)});
    std::stable_sort(rendererLookup.begin(), rendererLookup.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto last = std::unique(rendererLookup.begin(), rendererLookup.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    rendererLookup.erase(last, rendererLookup.end());
}

// The binary search needs the lookup sorted and up to date, because the stored position is used
// without another check. The pointer refers into renderers and lasts only until that array
// changes.
const EnlightenRendererInformation*
EnlightenSceneMapping::GetRendererInformation(int32_t rendererInstanceID) const
{
    auto found = std::lower_bound(rendererLookup.begin(), rendererLookup.end(), rendererInstanceID,
                                  [](const auto& pair, int32_t id) { return pair.first < id; });
    if (found == rendererLookup.end() || found->first != rendererInstanceID)
        return nullptr;
    return &renderers[size_t(found->second)];
}

// Adds to out without clearing it, and leaves out objects that report themselves persistent.
void CollectSceneRenderers(dynamic_array<Object*>& out)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    FindObjectsOfType(ClassID::kRenderer, all, false);
    for (Object* object : all)
        if (!object->IsPersistent())
            out.push_back(object);
}

// Points at the first of the system's consecutive renderers; GetSystemRendererCount gives how many
// follow from there.
const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderers(int32_t systemIndex) const
{
    if (systemIndex < 0 || uint64_t(systemIndex) >= systems.size())
        return nullptr;
    const EnlightenSystemInformation& system = systems[uint64_t(systemIndex)];
    if (system.rendererIndex < 0 || uint64_t(system.rendererIndex) >= renderers.size())
        return nullptr;
    return &renderers[uint64_t(system.rendererIndex)];
}

// The count is the stored one, even where GetSystemRenderers returns null because of the renderer
// index, so test that pointer before walking the renderers.
int32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    if (systemIndex < 0 || uint64_t(systemIndex) >= systems.size())
        return 0;
    return systems[uint64_t(systemIndex)].rendererSize;
}

// A default Hash128 stands for both an unknown renderer and one whose systemId is outside the
// systems.
Hash128 EnlightenSceneMapping::GetInputSystemHashForRenderer(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* renderer = GetRendererInformation(rendererInstanceID);
    if (renderer == nullptr || renderer->systemId < 0 || uint64_t(renderer->systemId) >= systems.size())
        return Hash128();
    return systems[uint64_t(renderer->systemId)].inputSystemHash;
}

// Replaces the contents of out; entry i belongs to system i.
void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    out.clear();
    out.reserve(systems.size());
    for (const EnlightenSystemInformation& system : systems)
        out.push_back(system.radiositySystemHash);
}

void EnlightenSceneMapping::GetProbesetHashes(dynamic_array<Hash128>& out) const
{
    out.clear();
    out.reserve(probesets.size());
    for (const Hash128& hash : probesets)
        out.push_back(hash);
}

// A linear search that returns the first match, in the same numbering as a renderer's systemId.
int32_t EnlightenSceneMapping::GetSystemIndex(const Hash128& inputSystemHash) const
{
    for (uint64_t i = 0; i < systems.size(); ++i)
        if (systems[i].inputSystemHash == inputSystemHash)
            return int32_t(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::GetSystem(const Hash128& inputSystemHash) const
{
    int32_t index = GetSystemIndex(inputSystemHash);
    return index < 0 ? nullptr : &systems[uint64_t(index)];
}

// Accepts null so that the result of GetSystem can be passed straight in, as GetSystemAtlasByHash
// does.
const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || uint64_t(system->atlasIndex) >= systemAtlases.size())
        return nullptr;
    return &systemAtlases[uint64_t(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlasByHash(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(GetSystem(inputSystemHash));
}

namespace
{
// The renderer of a terrain's first chunk system, or 0 when an index is out
// of its array.
int32_t TerrainRenderer(const EnlightenSceneMapping& mapping,
                        const EnlightenTerrainChunksInformation& terrain)
{
    if (terrain.firstSystemId < 0 || uint64_t(terrain.firstSystemId) >= mapping.systems.size())
        return 0;
    int32_t rendererIndex = mapping.systems[uint64_t(terrain.firstSystemId)].rendererIndex;
    if (rendererIndex < 0 || uint64_t(rendererIndex) >= mapping.renderers.size())
        return 0;
    return mapping.renderers[uint64_t(rendererIndex)].rendererInstanceID;
}
} // namespace

bool EnlightenSceneMapping::GetTerrainChunks(int32_t terrainRendererInstanceID, int32_t& firstSystem,
                                             int32_t* chunksInX, int32_t* chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : terrainChunks)
    {
        // TerrainRenderer answers 0 for a terrain with a bad index, so a request for 0 must be
        // refused or it would match such a terrain. The outputs are left untouched when nothing is
        // found.
        if (TerrainRenderer(*this, terrain) != terrainRendererInstanceID || terrainRendererInstanceID == 0)
            continue;
        firstSystem = terrain.firstSystemId;
        if (chunksInX != nullptr)
            *chunksInX = terrain.numChunksInX;
        if (chunksInY != nullptr)
            *chunksInY = terrain.numChunksInY;
        return true;
    }
    return false;
}

// Only the hash of a terrain's first chunk system matches here; the hash of a later chunk does not
// find its terrain.
bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksInX,
                                                  int32_t& chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : terrainChunks)
    {
        if (terrain.firstSystemId < 0 || uint64_t(terrain.firstSystemId) >= systems.size())
            continue;
        if (systems[uint64_t(terrain.firstSystemId)].inputSystemHash != inputSystemHash)
            continue;
        chunksInX = terrain.numChunksInX;
        chunksInY = terrain.numChunksInY;
        return true;
    }
    return false;
}

// Gives the scale (x, y) and offset (z, w) that place one chunk within the whole terrain. The
// chunks are consecutive systems, row by row. In a terrain of 4 by 2 chunks, chunk 6 is row 1,
// column 2, which gives (0.25, 0.5, 0.5, 0.5).
bool EnlightenSceneMapping::GetTerrainChunkUVST(Vector4f& out, int32_t terrainRendererInstanceID,
                                                const Hash128& chunkHash) const
{
    for (const EnlightenTerrainChunksInformation& terrain : terrainChunks)
    {
        if (terrainRendererInstanceID == 0 || TerrainRenderer(*this, terrain) != terrainRendererInstanceID)
            continue;
        const int32_t x = terrain.numChunksInX;
        const int32_t y = terrain.numChunksInY;
        if (x <= 0 || y <= 0)
            continue;
        const int64_t count = int64_t(x) * int64_t(y);
        for (int64_t j = 0; j < count; ++j)
        {
            int64_t system = int64_t(terrain.firstSystemId) + j;
            // Only the upper end needs a test: the match on a nonzero renderer above already
            // proved that firstSystemId is a valid index. Later chunks would lie even further out,
            // so the search of this terrain stops.
            if (system >= int64_t(systems.size()))
                break;
            if (systems[uint64_t(system)].inputSystemHash != chunkHash)
                continue;
            const int32_t row = int32_t(j / x);
            const int32_t column = int32_t(j - int64_t(row) * x);
            const float scaleX = 1.0f / float(x);
            const float scaleY = 1.0f / float(y);
            out = Vector4f(scaleX, scaleY, float(column) * scaleX, float(row) * scaleY);
            return true;
        }
    }
    return false;
}

void EnlightenSceneMapping::AssignToSingleScene(int32_t sceneHandle)
{
    // Needed for a mapping without systems: SetSingleSceneRange does nothing for a count of 0, and
    // the old ranges would remain.
    sceneRanges.clear();
    SetSingleSceneRange(sceneHandle, int32_t(uint32_t(systems.size())), sceneRanges);
}
