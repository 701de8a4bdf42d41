/*
 * Gathers parallel-job handles in a heap block that borrows the caller's JobHandle slot. Create
 * puts the list there, AddParallelJob fills it, and CombineJobHandles swaps it for the handle of a
 * job that waits for the entries and frees the block. Between Create and CombineJobHandles the
 * slot must not be waited on as a handle.
 */
#include "runtime/foundation/jobs/JobHandleList.h"

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"

// A slot holding a list carries this version, which no group fence reaches.
namespace
{
constexpr uint32_t kListTag = 0xFFFFFFFFu;

JobHandleList* ListOf(const JobHandle& slot)
{
    return slot.version == kListTag ? reinterpret_cast<JobHandleList*>(slot.group) : nullptr;
}

void WaitForAllAndFree(void* userData)
{
    JobHandleList* list = static_cast<JobHandleList*>(userData);
    for (uint32_t i = 0; i < list->count; ++i)
        WaitForJob(list->handles[i]);
    LabelledFree(kMemTempJobAlloc, list);
}
} // namespace

void JobHandleList::Create(JobHandle& slot, uint32_t capacity)
{
    // A tagged slot points to a list, not a JobGroup, so it must not reach WaitForJob.
    if (!slot.IsEmpty() && ListOf(slot) == nullptr)
        WaitForJob(slot);
    slot = JobHandle{};
    if (capacity == 0)
        return;
    JobHandleList* list = static_cast<JobHandleList*>(
        LabelledAlloc(kMemTempJobAlloc, 32 + 16 * uint64_t(capacity), kDefaultMemAlignment, 0, "", __LINE__));
    list->capacity = capacity;
    list->count = 0;
    list->closed = 0;
    slot = JobHandle{reinterpret_cast<JobGroup*>(list), kListTag};
}

void JobHandleList::AddParallelJob(JobHandle& slot, JobForEachFunction function, void* userData, int count,
                                   JobHandle dependency, JobFunction combine, uint32_t flags)
{
    // The slot must hold a list with room left; Create with capacity 0 leaves none.
    JobHandleList* list = ListOf(slot);
    JobHandle handle;
    SubmitParallelJobAfter(handle, function, userData, count, dependency, combine, flags);
    list->handles[list->count++] = handle;
}

void CreateJobHandleList(JobHandle& slot, uint32_t capacity)
{
    JobHandleList::Create(slot, capacity);
}

void CombineJobHandles(JobHandle& slot, uint32_t flags)
{
    JobHandleList* list = ListOf(slot);
    // Cleared before the submit, which would otherwise wait on the tagged slot as if it were a
    // group.
    slot = JobHandle{};
    if (list == nullptr)
        return;
    list->closed = 1;
    // Depending on the first handle keeps the job from occupying a worker too early; it waits for
    // the rest itself. An empty list still needs the job, to free the block.
    JobHandle first = list->count != 0 ? list->handles[0] : JobHandle{};
    SubmitJobAfter(slot, WaitForAllAndFree, list, first, flags);
}
