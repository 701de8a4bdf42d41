#include "runtime/graphics/culling/CullResults.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"

int32_t LightCullingOutput::GroupStart(int group) const
{
    int32_t start = 0;
    for (int g = 0; g < group && g < kLightGroupCount; ++g)
        start += groupCounts[g];
    return start;
}

void LightCullingOutput::Clear()
{
    lights.clear();
    boundingSpheres.clear();
    for (int32_t& count : groupCounts)
        count = 0;
    hasMainLight = false;
    anyShadowCastingDirectional = false;
}

CullResults::CullResults()
{
    for (dynamic_array<BaseRenderer*>& list : visibleRenderersByType)
        list.set_label(kMemDynamicArray);
}

CullResults::~CullResults()
{
    Sync();
    WaitForCullingJob(gatherFence);
    for (ShadowedLight& light : shadowedLights)
        for (IndexList& list : light.casterLists)
            FreeTempIndexArray(list);
    for (IndexList& list : visibleIndices)
        FreeTempIndexArray(list);
    TavroDelete(shadowCullData, kMemTempJobAlloc);
}

void CullResults::Sync()
{
    WaitForCullingJob(sceneCullingFence);
    WaitForCullingJob(lightListFence);
    WaitForCullingJob(shadowCullingFence);
    for (ShadowedLight& light : shadowedLights)
        WaitForCullingJob(light.cullingFence);
}

IndexList AllocTempIndexArray(int32_t capacity)
{
    IndexList list;
    if (capacity <= 0)
        return list;
    list.indices =
        static_cast<int32_t*>(TAVRO_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * size_t(capacity), 16));
    list.capacity = capacity;
    return list;
}

void FreeTempIndexArray(IndexList& list)
{
    if (list.indices != nullptr)
        TAVRO_FREE(kMemTempJobAlloc, list.indices);
    list = IndexList();
}

void AllocCasterIndexLists(IndexList lists[kRendererSetCount], const int32_t sizes[kRendererSetCount])
{
    for (int s = 0; s < kRendererSetCount; ++s)
        lists[s] = AllocTempIndexArray(sizes[s]);
}

void AllocVisibleIndexLists(CullResults& results, const int32_t sizes[kRendererSetCount])
{
    for (int s = 0; s < kRendererSetCount; ++s)
    {
        FreeTempIndexArray(results.visibleIndices[s]);
        results.visibleIndices[s] = AllocTempIndexArray(sizes[s]);
    }
}

void PrepareOcclusionResults(CullResults& results)
{
    results.useOcclusion = 0;
}

void SetCullingPlanes(SceneCullingParameters& parameters, const Plane* planes, int count)
{
    if (count < 0)
        count = 0;
    if (count > kMaxCullingPlanes)
        count = kMaxCullingPlanes;
    for (int i = 0; i < count; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = count;
    parameters.simdPlaneCount = count > 0 ? PrepareSIMDPlanes(planes, count, parameters.planeBlocks) : 0;
}
