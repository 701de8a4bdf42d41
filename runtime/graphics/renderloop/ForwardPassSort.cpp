/*
 * Sorts forward pass entries by one of two fixed key lists, for opaque or transparent drawing,
 * with a quicksort that can pass parts of the range to worker jobs. Sort partitions on the calling
 * thread and hands upper parts to a few job slots; each job sorts its part and waits for the jobs
 * it started. The slots, counters and a copy of the context sit in one shared block that lives
 * until Wait. Between Sort and Wait the caller must leave the entries and the objects untouched.
 */
#include "runtime/graphics/renderloop/ForwardPassSort.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

namespace
{
// ---- the keys of the two orders: each answers <0, 0 or >0
using Entry = ForwardPassEntry;
using Context = ForwardSortContext;

// Uses nothing but operator<. The descending keys get their order by swapping a and b.
template <class T> int Ascending(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

const RenderObject& ObjectOf(const Context& c, const Entry& e)
{
    return c.objects[e.objectIndex];
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int32_t InstanceID(const ::Object* object)
{
    // A null object sorts as ID 0.
    return object != nullptr ? object->GetInstanceID() : 0;
}

int SortingKey(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, a).sortingKey, ObjectOf(c, b).sortingKey);
}
int Queue(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, a).renderQueue, ObjectOf(c, b).renderQueue);
}
int FirstPassFirst(const Context&, const Entry& a, const Entry& b)
{
    // False sorts before true, so the negation puts first passes ahead.
    return Ascending(!a.IsFirstPass(), !b.IsFirstPass());
}
// The top 8 bits of the distance's float bits: a coarse front-to-back grouping.
int CoarseDistance(const Context& c, const Entry& a, const Entry& b)
{
    if (!c.distanceStep)
        return 0;
    // The top byte holds the sign and seven exponent bits, so each group spans a factor of four:
    // 2.0 up to just under 8.0 gives 0x40, and 8.0 starts 0x41. Negative distances have the sign
    // bit set and come after the positive ones.
    return Ascending(FloatBits(ObjectOf(c, a).sortDistance) >> 24,
                     FloatBits(ObjectOf(c, b).sortDistance) >> 24);
}
int Lightmaps(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, a).lightmapIndices, ObjectOf(c, b).lightmapIndices);
}
int StaticBatchDescending(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, b).staticBatchID, ObjectOf(c, a).staticBatchID);
}
int ShaderThenMaterial(const Context& c, const Entry& a, const Entry& b)
{
    const RenderObject &x = ObjectOf(c, a), &y = ObjectOf(c, b);
    // Pointers are tested for equality but ordered by instance ID, so the result doesn't depend on
    // memory addresses.
    if (x.shader != y.shader)
        return Ascending(InstanceID(x.shader), InstanceID(y.shader));
    if (x.material != y.material)
        return Ascending(InstanceID(x.material), InstanceID(y.material));
    return 0;
}
int PassIndex(const Context&, const Entry& a, const Entry& b)
{
    return Ascending(a.GetPassIndex(), b.GetPassIndex());
}
int DistanceGreaterFirst(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, b).sortDistance, ObjectOf(c, a).sortDistance);
}
int DistanceAscending(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, a).sortDistance, ObjectOf(c, b).sortDistance);
}
int BatchSortGreaterFirst(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, b).batchSortIndex, ObjectOf(c, a).batchSortIndex);
}
int BatchSortAscending(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, a).batchSortIndex, ObjectOf(c, b).batchSortIndex);
}
int MaterialSlot(const Context& c, const Entry& a, const Entry& b)
{
    return Ascending(ObjectOf(c, a).materialSlot, ObjectOf(c, b).materialSlot);
}
int ObjectIndex(const Context&, const Entry& a, const Entry& b)
{
    return Ascending(a.objectIndex, b.objectIndex);
}

// An order is its keys, one per line; the first that differs decides.
template <auto... kKeys> bool LessByKeys(const Context& c, const Entry& a, const Entry& b)
{
    // The fold stops at the first key that is not zero: if the queues differ, no later key is
    // evaluated. If all keys tie the answer is false, as a strict ordering needs.
    int result = 0;
    (void)((result = kKeys(c, a, b), result != 0) || ...);
    return result < 0;
}

// The keys that group by state come before the exact distance, so equal state ends up adjacent and
// the draw loop can keep its applied pass. Reordering the keys changes both the drawing order and
// the batching.
constexpr auto kOpaqueOrder = &LessByKeys<&SortingKey,            //
                                          &Queue,                 //
                                          &FirstPassFirst,        //
                                          &CoarseDistance,        //
                                          &Lightmaps,             //
                                          &StaticBatchDescending, //
                                          &ShaderThenMaterial,    //
                                          &PassIndex,             //
                                          &DistanceGreaterFirst,  //
                                          &BatchSortGreaterFirst, //
                                          &ObjectIndex>;

// The exact distance comes right after the queue, so the state keys only sort entries whose
// distances compare equal.
constexpr auto kTransparentOrder = &LessByKeys<&SortingKey,            //
                                               &Queue,                 //
                                               &DistanceAscending,     //
                                               &BatchSortAscending,    //
                                               &MaterialSlot,          //
                                               &FirstPassFirst,        //
                                               &CoarseDistance,        //
                                               &Lightmaps,             //
                                               &StaticBatchDescending, //
                                               &ShaderThenMaterial,    //
                                               &PassIndex,             //
                                               &ObjectIndex>;

// ---- the parallel introspective sort
constexpr int kInsertionSortMax = 31;
constexpr int kNintherMin = 66;
// One above the insertion sort limit, so a part that insertion sort would finish directly is not
// given to a job.
constexpr int kHandOffMin = 32;
constexpr int kMaxSortJobs = 4;

// One range [first, last) to sort, with its remaining budget and the handles of the jobs it
// started. Only the thread running the job touches children and childCount.
struct SortJob
{
    Entry* first = nullptr;
    Entry* last = nullptr;
    int budget = 0;
    ForwardPassSorter::Shared* shared = nullptr;
    JobHandle children[kMaxSortJobs];
    int childCount = 0;
};
} // namespace

// Everything the jobs reach by pointer. It must stay allocated until the last of them has
// finished, which Wait ensures.
struct ForwardPassSorter::Shared
{
    Context context;
    bool opaque = true;
    int slots = 0;
    // Can grow past slots, because refused claims count too; started counts the jobs actually
    // submitted.
    std::atomic<int> claimed{0};
    std::atomic<int> started{0};
    SortJob root;
    SortJob jobs[kMaxSortJobs];
};

namespace
{
template <bool kOpaque> struct Less
{
    const Context& context;
    bool operator()(const Entry& a, const Entry& b) const
    {
        return kOpaque ? kOpaqueOrder(context, a, b) : kTransparentOrder(context, a, b);
    }
};

// Finds the middle of three with at most three comparisons: for 5, 2, 9 it returns the pointer to
// 5.
template <class L> const Entry* Median(const Entry* a, const Entry* b, const Entry* c, const L& less)
{
    if (less(*a, *b))
        return less(*b, *c) ? b : (less(*a, *c) ? c : a);
    return less(*a, *c) ? a : (less(*b, *c) ? c : b);
}

// Returns a cut where nothing before it sorts after the pivot and nothing from it on sorts before
// the pivot. With 3, 1, 2 the pivot is 2: the ends swap to 2, 1, 3 and the cut falls before the 3.
template <class L> Entry* Partition(Entry* first, Entry* last, const L& less)
{
    const int64_t n = last - first;
    const Entry* middle = first + n / 2;
    const Entry* pivotAt;
    if (n > kNintherMin - 1)
    {
        // Larger ranges take the median of three medians. For n = 80 the step is 10 and the
        // samples lie at 0, 10, 20, then 30, 40, 50, then 59, 69, 79.
        const int64_t step = n / 8;
        const Entry* a = Median(first, first + step, first + 2 * step, less);
        const Entry* b = Median(middle - step, middle, middle + step, less);
        const Entry* c = Median(last - 1 - 2 * step, last - 1 - step, last - 1, less);
        pivotAt = Median(a, b, c, less);
    }
    else
        pivotAt = Median(first, middle, last - 1, less);
    // A copy, because the swaps below can move the entry it was taken from.
    const Entry pivot = *pivotAt;
    Entry* low = first - 1;
    Entry* high = last;
    for (;;)
    {
        do
            ++low;
        while (less(*low, pivot));
        do
            --high;
        while (less(pivot, *high));
        if (low >= high)
            return high + 1;
        std::swap(*low, *high);
    }
}

template <class L> void InsertionSort(Entry* first, Entry* last, const L& less)
{
    for (Entry* i = first + 1; i < last; ++i)
    {
        Entry value = *i;
        Entry* j = i;
        // The strict comparison stops at equal entries, so they keep their relative order.
        for (; j > first && less(value, j[-1]); --j)
            *j = j[-1];
        *j = value;
    }
}

template <bool kOpaque> void RunSortJob(void* data);

template <bool kOpaque> bool HandOff(SortJob& job, Entry* first, Entry* last, int budget)
{
    ForwardPassSorter::Shared& shared = *job.shared;
    if (last - first < kHandOffMin || job.childCount >= kMaxSortJobs)
        return false;
    // The atomic add gives each caller a different slot. With two slots, claims 0 and 1 succeed,
    // and the third gets 2 and is refused, leaving the caller to sort that part itself.
    int slot = shared.claimed.fetch_add(1, std::memory_order_relaxed);
    if (slot >= shared.slots)
        return false;
    SortJob& child = shared.jobs[slot];
    child.first = first;
    child.last = last;
    child.budget = budget;
    child.shared = &shared;
    child.childCount = 0;
    shared.started.fetch_add(1, std::memory_order_relaxed);
    JobHandle& handle = job.children[job.childCount++];
    handle = JobHandle();
    // The child is filled in completely before this, since it may start running at once.
    SubmitJob(handle, &RunSortJob<kOpaque>, &child);
    return true;
}

// Gives away or recurses into the upper part and loops on the lower one until 31 or fewer entries
// remain.
template <bool kOpaque> void SortRange(SortJob& job, Entry* first, Entry* last, int budget)
{
    const Less<kOpaque> less{job.shared->context};
    while (last - first > kInsertionSortMax)
    {
        // Too many uneven partitions use up the budget; heap sort then finishes the range and
        // keeps the worst case at n log n.
        if (budget <= 0)
        {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        // About three quarters in integer steps: 1000 becomes 750, then 562. A budget of 1 becomes
        // 0.
        budget = budget / 4 + budget / 2;
        Entry* cut = Partition(first, last, less);
        if (!HandOff<kOpaque>(job, cut, last, budget))
            SortRange<kOpaque>(job, cut, last, budget);
        last = cut;
    }
    if (last - first > 1)
        InsertionSort(first, last, less);
}

void WaitForChildren(SortJob& job)
{
    for (int i = 0; i < job.childCount; ++i)
        WaitForJob(job.children[i]);
    job.childCount = 0;
}

template <bool kOpaque> void RunSortJob(void* data)
{
    SortJob& job = *static_cast<SortJob*>(data);
    SortRange<kOpaque>(job, job.first, job.last, job.budget);
    // A job ends after its children do, so waiting for a parent covers everything below it.
    WaitForChildren(job);
}

void FinishSort(void* data)
{
    WaitForChildren(static_cast<ForwardPassSorter::Shared*>(data)->root);
}
} // namespace

bool ForwardSortUsesDistance(int opaqueSortMode, bool deviceSortsHiddenSurfaces)
{
    // Mode 1 always uses the distance step, mode 0 unless the device sorts hidden surfaces itself,
    // and other modes never.
    return opaqueSortMode == 1 || (opaqueSortMode == 0 && !deviceSortsHiddenSurfaces);
}

bool ForwardOpaqueLess(const ForwardSortContext& context, const ForwardPassEntry& a,
                       const ForwardPassEntry& b)
{
    return kOpaqueOrder(context, a, b);
}

bool ForwardTransparentLess(const ForwardSortContext& context, const ForwardPassEntry& a,
                            const ForwardPassEntry& b)
{
    return kTransparentOrder(context, a, b);
}

int GetForwardSortJobSlots(int count)
{
    // Also keeps zero away from __builtin_clz, whose result is undefined for it.
    if (count <= 0)
        return 0;
    // The rounded-down base-2 logarithm: 63 entries give level 5 and no slots, 100 give level 6
    // and one slot, and 512 or more reach the maximum of four.
    int level = 31 - __builtin_clz(uint32_t(count));
    return level < 5 ? 0 : std::min(level - 5, kMaxSortJobs);
}

ForwardPassSorter::~ForwardPassSorter()
{
    Wait();
}

void ForwardPassSorter::Sort(ForwardPassEntry* entries, int count, const ForwardSortContext& context,
                             bool opaque)
{
    // An earlier sort may still be using m_Shared, so it is finished and freed before a new block
    // is allocated.
    Wait();
    m_WorkerJobsStarted = 0;
    if (entries == nullptr || count < 2)
        return;
    m_Shared = TavroNew<Shared>(kMemTempJobAlloc);
    m_Shared->context = context;
    m_Shared->opaque = opaque;
    // Without a job queue there are no slots, every hand-off is refused and the whole sort runs on
    // this thread.
    m_Shared->slots = GetJobQueue() != nullptr ? GetForwardSortJobSlots(count) : 0;
    SortJob& root = m_Shared->root;
    root.shared = m_Shared;
    if (opaque)
        SortRange<true>(root, entries, entries + count, count);
    else
        SortRange<false>(root, entries, entries + count, count);
    // If the root started no jobs, the entries are already sorted and the fence stays empty.
    // Otherwise one fence job gathers the root's children.
    if (root.childCount > 0)
        SubmitJob(m_Fence, &FinishSort, m_Shared);
}

void ForwardPassSorter::Wait()
{
    // Can be called repeatedly: with an empty fence and no shared block it does nothing.
    if (!m_Fence.IsEmpty())
        WaitForJob(m_Fence);
    m_Fence = JobHandle();
    if (m_Shared == nullptr)
        return;
    // Every job is done once the fence is (or none was started).
    m_WorkerJobsStarted = m_Shared->started.load(std::memory_order_relaxed);
    TavroDelete(m_Shared, kMemTempJobAlloc);
    m_Shared = nullptr;
}
