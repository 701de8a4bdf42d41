/*
 * Culls renderer sets in parallel blocks and packs the survivors into one index list per set. A
 * job record is created from the parameters, its blocks each filter a range of nodes into their
 * own slice of the output, and a combine step closes the gaps and frees the record. The submit
 * helpers at the end run the same functions inline when there is no job queue. Parameters and
 * output lists are held by pointer, so they must outlive the fence.
 */
#include "runtime/graphics/culling/SceneCullingJobs.h"

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
void CullBlock(void* jobData, unsigned jobIndex)
{
    CullingJobData& data = *static_cast<CullingJobData*>(jobData);
    // The flat job index is mapped to a packed set entry and a block within it, which lets one
    // parallel job span several sets.
    CullingJobData::SetBlocks& set = data.sets[data.blockSet[jobIndex]];
    const int32_t block = data.blockIndex[jobIndex];
    const BlockRange& range = set.ranges[block];
    const SceneCullingParameters& parameters = *data.parameters;
    const RendererSet& nodes = parameters.renderers[set.setIndex];

    // The block's own slice of the output list.
    IndexList list;
    // Each slice starts at the block's first node and has room for the whole range, so blocks
    // never share output slots even if every node survives.
    list.indices = set.output->indices + range.startIndex;
    list.capacity = range.rangeSize;
    list.size = 0;
    if (data.kind == kCullingJobRenderers)
    {
        CollectCandidateNodes(parameters, nodes.nodes, range.startIndex, range.rangeSize, list);
        FilterBoundsInPlanes(parameters, nodes.bounds, list);
        FilterByLayerDistance(parameters, nodes.nodes, nodes.bounds, list);
        // The custom filter runs last and sees only nodes that passed the built-in tests.
        if (parameters.filter != nullptr)
            parameters.filter(nodes.nodes, nodes.bounds, list, parameters.filterData);
    }
    else
    {
        // Casters start from the bounds test and check candidates afterwards, the reverse of the
        // renderer path. The custom filter applies to the first caster batch, not to spot and
        // point lights.
        CollectBoundsInPlanes(list, parameters, nodes.bounds, range.startIndex, range.rangeSize);
        FilterByCandidateAndLayerDistance(parameters, nodes.nodes, nodes.bounds, list);
        if (data.kind == kCullingJobCasters)
        {
            FilterCastersByLightRange(list, nodes.nodes, nodes.bounds, data.caster);
            if (parameters.filter != nullptr)
                parameters.filter(nodes.nodes, nodes.bounds, list, parameters.filterData);
        }
        else if (data.lightType == kLightSpot)
            FilterCastersForSpotLight(list, nodes.nodes, nodes.bounds, data.caster);
        else if (data.lightType == kLightPoint)
            FilterCastersForPointLight(list, nodes.nodes, nodes.bounds, data.caster);
    }
    set.survivors[block] = list.size;
}
} // namespace

// The caller owns the record until it is scheduled, and can fill in the caster context and light
// type in between. A null result means there is nothing to run.
CullingJobData* CreateCullingJobData(int32_t kind, const SceneCullingParameters& parameters,
                                     IndexList outputs[kRendererSetCount], int32_t minimumBlock)
{
    int32_t nonEmpty = 0;
    for (int s = 0; s < kRendererSetCount; ++s)
        nonEmpty += parameters.renderers[s].count > 0 ? 1 : 0;
    if (nonEmpty == 0)
        return nullptr;
    CullingJobData* data = TavroNew<CullingJobData>(kMemTempJobAlloc);
    data->kind = kind;
    data->parameters = &parameters;
    for (int s = 0; s < kRendererSetCount; ++s)
    {
        const int32_t count = parameters.renderers[s].count;
        outputs[s].size = 0;
        // An output smaller than its set (never made so here) is not written past.
        if (count <= 0 || outputs[s].indices == nullptr || outputs[s].capacity < count)
            continue;
        // Entries are packed: if set 0 is empty and set 1 is not, sets[0] describes set 1. That is
        // why setIndex is stored, and why blockSet refers to the entry, not the set.
        CullingJobData::SetBlocks& set = data->sets[data->setCount];
        set.setIndex = s;
        set.output = &outputs[s];
        set.blockCount = SplitWorkIntoBlockRanges(set.ranges, count, minimumBlock);
        for (int b = 0; b < set.blockCount; ++b)
        {
            set.survivors[b] = 0;
            data->blockSet[data->blockCount] = uint8_t(data->setCount);
            data->blockIndex[data->blockCount] = uint8_t(b);
            ++data->blockCount;
        }
        ++data->setCount;
    }
    if (data->blockCount == 0)
    {
        TavroDelete(data, kMemTempJobAlloc);
        return nullptr;
    }
    return data;
}

// Runs once, after all blocks. Block 0 is already in place; with 3 survivors there and 2 in a
// block starting at 256, entries 256 and 257 move to 3 and 4 and the size becomes 5. Copying
// forward works in place because the target never passes the source.
void CombineCulledIndices(void* jobData)
{
    CullingJobData* data = static_cast<CullingJobData*>(jobData);
    for (int s = 0; s < data->setCount; ++s)
    {
        CullingJobData::SetBlocks& set = data->sets[s];
        int32_t* indices = set.output->indices;
        int32_t total = set.survivors[0];
        for (int b = 1; b < set.blockCount; ++b)
        {
            const int32_t* from = indices + set.ranges[b].startIndex;
            for (int32_t i = 0; i < set.survivors[b]; ++i)
                indices[total + i] = from[i];
            total += set.survivors[b];
        }
        set.output->size = total;
    }
    TavroDelete(data, kMemTempJobAlloc);
}

// A null record leaves the fence untouched. Otherwise the record must not be used after this call,
// since the combine step deletes it.
void ScheduleCullingJobData(JobHandle& fence, CullingJobData* data, JobHandle dependency)
{
    if (data == nullptr)
        return;
    SubmitCullingParallelJob(fence, &CullBlock, data, data->blockCount, dependency, &CombineCulledIndices);
}

void ScheduleSceneCullingJobs(JobHandle& fence, JobHandle dependency,
                              const SceneCullingParameters& parameters, IndexList outputs[kRendererSetCount])
{
    ScheduleCullingJobData(fence, CreateCullingJobData(kCullingJobRenderers, parameters, outputs, 256),
                           dependency);
}

void SubmitCullingParallelJob(JobHandle& fence, JobForEachFunction function, void* data, int count,
                              JobHandle dependency, JobFunction combine)
{
    if (GetJobQueue() != nullptr)
    {
        SubmitParallelJobAfter(fence, function, data, count, dependency, combine);
        return;
    }
    // Inline, the dependency needs no wait: work submitted through these helpers without a queue
    // has finished before its submit call returns.
    for (int i = 0; i < count; ++i)
        function(data, unsigned(i));
    if (combine != nullptr)
        combine(data);
    fence = JobHandle{};
}

void SubmitCullingJob(JobHandle& fence, JobFunction function, void* data, JobHandle dependency)
{
    if (GetJobQueue() != nullptr)
    {
        SubmitJobAfter(fence, function, data, dependency);
        return;
    }
    function(data);
    fence = JobHandle{};
}

void WaitForCullingJob(JobHandle& fence)
{
    WaitForJob(fence);
}
