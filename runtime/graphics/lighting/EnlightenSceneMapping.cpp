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

template <class T> void EraseRange(dynamic_array<T>& array, int64_t first, int64_t last)
{
    first = std::clamp<int64_t>(first, 0, int64_t(array.size()));
    last = std::clamp<int64_t>(last, first, int64_t(array.size()));
    array.erase(array.begin() + first, array.begin() + last);
}
} // namespace

void SetSingleSceneRange(int32_t sceneHandle, int32_t count, SceneRanges& ranges)
{
    if (count == 0)
        return;
    ranges.clear();
    AddSceneRange(sceneHandle, 0, count, ranges);
}

SceneRange& AddSceneRange(int32_t sceneHandle, int32_t first, int32_t count, SceneRanges& ranges)
{
    SceneRange& range = ranges.emplace_back();
    range.sceneHandle = sceneHandle;
    range.first = first;
    range.count = count;
    return range;
}

int FindSceneRange(int32_t sceneHandle, const SceneRanges& ranges)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int(i);
    return -1;
}

void EnlightenSceneMapping::AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    const int32_t R = int32_t(renderers.size());
    const int32_t S = int32_t(systems.size());
    const int32_t A = int32_t(systemAtlases.size());
    const size_t T = terrainChunks.size();
    AddSceneRange(sceneHandle, S, int32_t(other.systems.size()), sceneRanges);
    AppendAll(renderers, other.renderers);
    AppendAll(systems, other.systems);
    AppendAll(systemAtlases, other.systemAtlases);
    AppendAll(terrainChunks, other.terrainChunks);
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

std::pair<int32_t, int32_t> EnlightenSceneMapping::RemoveSceneRange(int rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= sceneRanges.size())
        return {-1, 0};
    const SceneRange range = sceneRanges[size_t(rangeIndex)];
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
    const int64_t r0 = std::clamp<int64_t>(firstSystem.rendererIndex, 0, int64_t(renderers.size()));
    const int64_t r1 = std::clamp<int64_t>(int64_t(lastSystem.rendererIndex) + lastSystem.rendererSize, r0,
                                           int64_t(renderers.size()));
    int64_t a0 = systems[size_t(s)].atlasIndex, a1 = a0;
    for (int64_t i = s; i < s + n; ++i)
    {
        a0 = std::min<int64_t>(a0, systems[size_t(i)].atlasIndex);
        a1 = std::max<int64_t>(a1, systems[size_t(i)].atlasIndex);
    }

    EraseRange(renderers, r0, r1);
    EraseRange(systems, s, s + n);
    sceneRanges.erase(sceneRanges.begin() + rangeIndex);
    EraseRange(systemAtlases, a0, a1 + 1);

    for (size_t i = size_t(r0); i < renderers.size(); ++i)
        renderers[i].systemId -= int32_t(n);
    for (size_t i = size_t(s); i < systems.size(); ++i)
    {
        systems[i].rendererIndex -= int32_t(r1 - r0);
        systems[i].atlasIndex -= int32_t(a1 + 1 - a0);
    }
    for (size_t i = size_t(rangeIndex); i < sceneRanges.size(); ++i)
        sceneRanges[i].first -= int32_t(n);
    for (size_t i = size_t(std::clamp<int64_t>(a0, 0, int64_t(systemAtlases.size())));
         i < systemAtlases.size(); ++i)
        systemAtlases[i].firstSystemId -= int32_t(n);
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

    if (wasLast)
        return {-1, 0};
    return {int32_t(a1 + 1), int32_t(a0 - a1 - 1)};
}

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

const EnlightenRendererInformation*
EnlightenSceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    auto found = std::lower_bound(rendererLookup.begin(), rendererLookup.end(), rendererInstanceID,
                                  [](const auto& pair, int32_t id) { return pair.first < id; });
    if (found == rendererLookup.end() || found->first != rendererInstanceID)
        return nullptr;
    return &renderers[size_t(found->second)];
}

void CollectSceneRenderers(dynamic_array<Object*>& out)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    FindObjectsOfType(ClassID::kRenderer, all, false);
    for (Object* object : all)
        if (!object->IsPersistent())
            out.push_back(object);
}
