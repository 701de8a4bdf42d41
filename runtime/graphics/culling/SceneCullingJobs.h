#pragma once

#include <cstdint>

#include "runtime/foundation/jobs/BlockRanges.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/culling/CullingNodeTests.h"

// The block jobs that turn renderer sets into index lists of survivors: the
// camera's visible renderers and the shadow casters of each light share the
// split, the per-block compaction and the combine step.
//
// One parallel job covers every block of every non-empty set (at most 16
// blocks a set); each block writes its survivors from its first node's
// position in the set's output list, and the combine step moves them down in
// block order. This keeps one fence per cull instead of a group per set.
enum CullingJobKind : int32_t
{
    kCullingJobRenderers = 0,
    kCullingJobCasters = 1,      // the directional lights (the first batch)
    kCullingJobLocalCasters = 2, // spot and point lights
};

struct CullingJobData
{
    struct SetBlocks
    {
        int32_t setIndex;
        IndexList* output;
        int32_t blockCount;
        BlockRange ranges[kMaximumBlockRanges];
        int32_t survivors[kMaximumBlockRanges];
    };

    int32_t kind = kCullingJobRenderers;
    const SceneCullingParameters* parameters = nullptr;
    // Caster jobs: the range context (shadow data, skip flag, light mask,
    // sphere or spot volume) and the light's type.
    CasterRangeContext caster;
    int32_t lightType = kLightDirectional;
    int32_t setCount = 0;
    SetBlocks sets[kRendererSetCount];
    int32_t blockCount = 0;
    // Flattened blocks: (entry in sets, block within it).
    uint8_t blockSet[kRendererSetCount * kMaximumBlockRanges];
    uint8_t blockIndex[kRendererSetCount * kMaximumBlockRanges];
};

// A job record (temporary job memory) with the blocks of every non-empty set
// of the parameters; minimumBlock is 256 for renderers and 4096 for casters.
// Null when every set is empty.
CullingJobData* CreateCullingJobData(int32_t kind, const SceneCullingParameters& parameters,
                                     IndexList outputs[kRendererSetCount], int32_t minimumBlock);
// Runs the record's blocks after the dependency and then the combine step,
// which frees the record. Without a job queue the work runs at once and the
// fence stays empty.
void ScheduleCullingJobData(JobHandle& fence, CullingJobData* data, JobHandle dependency);

// The combine step shared by all three kinds (also the job's clean-up).
void CombineCulledIndices(void* jobData);

// The camera's visible renderers: one output list per set of the parameters.
void ScheduleSceneCullingJobs(JobHandle& fence, JobHandle dependency,
                              const SceneCullingParameters& parameters, IndexList outputs[kRendererSetCount]);

// Submits a parallel job after a dependency, or runs it at once (dependency
// first) when no job queue exists.
void SubmitCullingParallelJob(JobHandle& fence, JobForEachFunction function, void* data, int count,
                              JobHandle dependency, JobFunction combine);
// A single job after a dependency, or at once without a job queue.
void SubmitCullingJob(JobHandle& fence, JobFunction function, void* data, JobHandle dependency);
// WaitForJob that also accepts a build without a job queue.
void WaitForCullingJob(JobHandle& fence);
