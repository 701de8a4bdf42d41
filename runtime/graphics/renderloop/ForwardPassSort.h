#pragma once

#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/graphics/renderloop/RenderObject.h"

namespace Tintforge
{
class Pass;
}

// One pass of one object in the forward loop (16 bytes): the pass, the
// object's index in the render-object list, and flags: bits 0-7 the pass index
// within the subshader, bits 8-15 its light mode, bit 24 the object's first
// usable pass, bit 25 the object has two or more usable passes.
struct ForwardPassEntry
{
    static constexpr uint32_t kFirstPass = 1u << 24;
    static constexpr uint32_t kSeveralPasses = 1u << 25;

    Tintforge::Pass* pass = nullptr;
    int32_t objectIndex = 0;
    uint32_t flags = 0;

    int GetPassIndex() const { return int(flags & 0xFF); }
    int GetLightMode() const { return int((flags >> 8) & 0xFF); }
    bool IsFirstPass() const { return (flags & kFirstPass) != 0; }
};
static_assert(sizeof(ForwardPassEntry) == 16, "a forward pass entry is 16 bytes");

// What the comparisons read besides the entries.
struct ForwardSortContext
{
    const RenderObject* objects = nullptr;
    bool distanceStep = true; // the coarse front-to-back grouping of opaque objects
};

// Whether the opaque order groups by distance: sort mode 1 always, 0 unless
// the device makes distance sorting unnecessary, 2 never.
bool ForwardSortUsesDistance(int opaqueSortMode, bool deviceSortsHiddenSurfaces);

// The two orders (first difference decides).
bool ForwardOpaqueLess(const ForwardSortContext& context, const ForwardPassEntry& a,
                       const ForwardPassEntry& b);
bool ForwardTransparentLess(const ForwardSortContext& context, const ForwardPassEntry& a,
                            const ForwardPassEntry& b);

// Worker jobs a sort of count entries may use: none below 64 entries, then
// one more per doubling, at most 4.
int GetForwardSortJobSlots(int count);

// A parallel introspective sort of the pass entries, run on the calling
// thread with halves of 32 or more entries handed to worker jobs while job
// slots remain. Sort returns once the calling thread's share is done; the
// entries are in order once the fence (a final job that waits for the
// workers) is done. The sorter must outlive the fence.
class ForwardPassSorter
{
public:
    ForwardPassSorter() = default;
    ~ForwardPassSorter();
    ForwardPassSorter(const ForwardPassSorter&) = delete;
    ForwardPassSorter& operator=(const ForwardPassSorter&) = delete;

    void Sort(ForwardPassEntry* entries, int count, const ForwardSortContext& context, bool opaque);
    // Waits for the fence.
    void Wait();
    JobHandle GetFence() const { return m_Fence; }
    int GetWorkerJobsStarted() const { return m_WorkerJobsStarted; }

    struct Shared;

private:
    Shared* m_Shared = nullptr;
    JobHandle m_Fence;
    int m_WorkerJobsStarted = 0;
};
