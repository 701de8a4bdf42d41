#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"

struct RenderObject;

// The deferred paths' orders of opaque render objects: renderer sort key,
// queue, (with the distance flag) a coarse distance bucket, lightmaps,
// static batch, material; then distance.
bool DeferredRenderObjectLess(bool useDistance, const RenderObject& a, const RenderObject& b);
// As the deferred order up to the material; then the greater distance, then
// the greater tie-break value first.
bool PrePassRenderObjectLess(bool useDistance, const RenderObject& a, const RenderObject& b);

enum class RenderObjectOrder : uint8_t
{
    kDeferred,
    kPrePass,
};

// How many jobs a sort of count objects may hand ranges to:
// clamp(floor(log2 count) - 5, 0, 4).
int GetRenderObjectSortJobLimit(size_t count);

// Sorts the objects in place: the calling thread sorts its share before
// returning, jobs may still sort theirs; nothing may touch the array until
// the returned handle is waited for. jobsUsed (may be null) is written by
// then with the number of jobs that took a range.
JobHandle SortRenderObjectsInParallel(RenderObject* objects, size_t count, RenderObjectOrder order,
                                      bool useDistance, int* jobsUsed = nullptr);
