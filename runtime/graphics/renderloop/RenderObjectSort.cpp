#include "runtime/graphics/renderloop/RenderObjectSort.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/shaders/Material.h"

namespace
{
constexpr int kMaxSortJobs = 4;
constexpr ptrdiff_t kInsertionSortLimit = 31;
constexpr ptrdiff_t kSmallestHandOff = 32;
constexpr ptrdiff_t kNinetherLimit = 64;

uint32_t DistanceBucket(float distance)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

int32_t MaterialID(const RenderObject& object)
{
    return object.material != nullptr ? object.material->GetInstanceID() : 0;
}

// Steps 1-6 of both orders: -1 when a goes first, 1 when b does, 0 when
// they tie up to the material.
int CompareCommon(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey ? -1 : 1;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue ? -1 : 1;
    if (useDistance)
    {
        const uint32_t da = DistanceBucket(a.sortDistance), db = DistanceBucket(b.sortDistance);
        if (da != db)
            return da < db ? -1 : 1;
    }
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices ? -1 : 1;
    if (a.staticBatchID != b.staticBatchID)
        return a.staticBatchID > b.staticBatchID ? -1 : 1;
    const int32_t ma = MaterialID(a), mb = MaterialID(b);
    if (ma != mb)
        return ma < mb ? -1 : 1;
    return 0;
}

struct DeferredLess
{
    bool useDistance;
    bool operator()(const RenderObject& a, const RenderObject& b) const
    {
        return DeferredRenderObjectLess(useDistance, a, b);
    }
};

struct PrePassLess
{
    bool useDistance;
    bool operator()(const RenderObject& a, const RenderObject& b) const
    {
        return PrePassRenderObjectLess(useDistance, a, b);
    }
};

struct SortBlock;

struct SortSlot
{
    SortBlock* block = nullptr;
    RenderObject* first = nullptr;
    RenderObject* last = nullptr;
    int64_t budget = 0;
    bool useDistance = false;
    JobHandle fence;
    // Set once the fence is written: the finishing job may then wait on it.
    std::atomic<bool> submitted{false};
};

struct alignas(16) SortBlock
{
    SortSlot slots[kMaxSortJobs];
    std::atomic<int32_t> counter{-1};
    int32_t maxJobs = 0;
    RenderObjectOrder order = RenderObjectOrder::kDeferred;
    int* jobsUsed = nullptr;
};

template <class Less>
RenderObject* MedianOfThree(RenderObject* a, RenderObject* b, RenderObject* c, Less& less)
{
    if (less(*a, *b))
    {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

template <class Less> void InsertionSort(RenderObject* first, RenderObject* last, Less& less)
{
    for (RenderObject* i = first + 1; i < last; ++i)
    {
        if (!less(*i, i[-1]))
            continue;
        RenderObject moving = std::move(*i);
        RenderObject* j = i;
        do
        {
            *j = std::move(j[-1]);
            --j;
        } while (j > first && less(moving, j[-1]));
        *j = std::move(moving);
    }
}

template <class Less> void SiftDown(RenderObject* first, ptrdiff_t root, ptrdiff_t count, Less& less)
{
    for (;;)
    {
        ptrdiff_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && less(first[child], first[child + 1]))
            ++child;
        if (!less(first[root], first[child]))
            return;
        std::swap(first[root], first[child]);
        root = child;
    }
}

template <class Less> void HeapSort(RenderObject* first, RenderObject* last, Less& less)
{
    const ptrdiff_t count = last - first;
    for (ptrdiff_t root = count / 2 - 1; root >= 0; --root)
        SiftDown(first, root, count, less);
    for (ptrdiff_t end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less);
    }
}

void SortSlotJob(void* data);

template <class Less>
void SortRange(SortBlock& block, RenderObject* first, RenderObject* last, int64_t budget, Less& less)
{
    while (last - first > kInsertionSortLimit && budget >= 1)
    {
        const ptrdiff_t count = last - first;
        RenderObject* end = last - 1;
        RenderObject* mid = first + (count - 1) / 2;
        RenderObject* pivotAt;
        if (count - 1 > kNinetherLimit)
        {
            const ptrdiff_t s = (count - 1) / 8;
            pivotAt = MedianOfThree(MedianOfThree(first, first + s, first + 2 * s, less),
                                    MedianOfThree(mid - s, mid, mid + s, less),
                                    MedianOfThree(end - 2 * s, end - s, end, less), less);
        }
        else
        {
            pivotAt = MedianOfThree(first, mid, end, less);
        }
        std::swap(*pivotAt, *end);

        RenderObject& pivot = *end;
        RenderObject* i = first;
        RenderObject* j = end - 1;
        for (;;)
        {
            while (less(*i, pivot))
                ++i;
            while (j > i && less(pivot, *j))
                --j;
            if (i >= j)
                break;
            std::swap(*i, *j);
            ++i;
            --j;
        }
        std::swap(*i, pivot);

        budget = budget / 4 + budget / 2;
        RenderObject* leftFirst = first;
        RenderObject* leftLast = i;
        RenderObject* rightFirst = i + 1;
        RenderObject* rightLast = last;
        RenderObject* handFirst;
        RenderObject* handLast;
        if (leftLast - leftFirst < rightLast - rightFirst)
        {
            handFirst = leftFirst;
            handLast = leftLast;
            first = rightFirst;
        }
        else
        {
            handFirst = rightFirst;
            handLast = rightLast;
            last = leftLast;
        }

        bool handedOff = false;
        if (handLast - handFirst >= kSmallestHandOff)
        {
            const int32_t claimed = block.counter.fetch_add(1, std::memory_order_seq_cst) + 1;
            if (claimed < block.maxJobs)
            {
                SortSlot& slot = block.slots[claimed];
                slot.block = &block;
                slot.first = handFirst;
                slot.last = handLast;
                slot.budget = budget;
                slot.useDistance = less.useDistance;
                SubmitJob(slot.fence, &SortSlotJob, &slot, kJobFlagStartNow);
                slot.submitted.store(true, std::memory_order_release);
                handedOff = true;
            }
            else
            {
                block.counter.store(block.maxJobs, std::memory_order_seq_cst);
            }
        }
        if (!handedOff)
            SortRange(block, handFirst, handLast, budget, less);
    }
    if (last - first > kInsertionSortLimit)
        HeapSort(first, last, less);
    else if (last - first >= 2)
        InsertionSort(first, last, less);
}

void SortWithOrder(SortBlock& block, RenderObject* first, RenderObject* last, int64_t budget,
                   bool useDistance)
{
    if (block.order == RenderObjectOrder::kPrePass)
    {
        PrePassLess less{useDistance};
        SortRange(block, first, last, budget, less);
    }
    else
    {
        DeferredLess less{useDistance};
        SortRange(block, first, last, budget, less);
    }
}

void SortSlotJob(void* data)
{
    SortSlot& slot = *static_cast<SortSlot*>(data);
    SortWithOrder(*slot.block, slot.first, slot.last, slot.budget, slot.useDistance);
}

// Slots are claimed in order and only by sorters still running, so once the
// slots before k are done and k is unclaimed, no later claim can come.
void FinishSortJob(void* data)
{
    SortBlock* block = static_cast<SortBlock*>(data);
    int used = 0;
    for (int k = 0; k < block->maxJobs; ++k)
    {
        if (block->counter.load(std::memory_order_seq_cst) < k)
            break;
        SortSlot& slot = block->slots[k];
        // The claimer is between its claim and its submission, on a thread
        // of its own: it is about to finish.
        while (!slot.submitted.load(std::memory_order_acquire))
            std::this_thread::yield();
        WaitForJob(slot.fence);
        ++used;
    }
    if (block->jobsUsed != nullptr)
        *block->jobsUsed = used;
    TavroDelete(block, kMemTempJobAlloc);
}
} // namespace

bool DeferredRenderObjectLess(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    const int common = CompareCommon(useDistance, a, b);
    if (common != 0)
        return common < 0;
    return a.sortDistance > b.sortDistance;
}

bool PrePassRenderObjectLess(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    const int common = CompareCommon(useDistance, a, b);
    if (common != 0)
        return common < 0;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return uint16_t(a.batchSortIndex) > uint16_t(b.batchSortIndex);
}

int GetRenderObjectSortJobLimit(size_t count)
{
    int log2 = -1;
    for (size_t n = count; n != 0; n >>= 1)
        ++log2;
    const int jobs = log2 - 5;
    return jobs < 0 ? 0 : jobs > kMaxSortJobs ? kMaxSortJobs : jobs;
}

JobHandle SortRenderObjectsInParallel(RenderObject* objects, size_t count, RenderObjectOrder order,
                                      bool useDistance, int* jobsUsed)
{
    SortBlock* block = TavroNew<SortBlock>(kMemTempJobAlloc);
    block->maxJobs = GetRenderObjectSortJobLimit(count);
    block->order = order;
    block->jobsUsed = jobsUsed;
    if (count != 0)
        SortWithOrder(*block, objects, objects + count, int64_t(count), useDistance);
    JobHandle finished;
    SubmitJob(finished, &FinishSortJob, block);
    return finished;
}
