#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"

// The render loops' parallel introspective sort (render objects, depth-pass
// records, shadow-caster items): quicksort with a ninther pivot, insertion
// sort for short ranges and heap sort once the depth budget runs out, with
// up to four jobs taking ranges.
//
// The jobs are started with the sort, so that they wake while the calling
// thread makes the first partition. A sorter keeps the larger side of each
// partition and puts the smaller one, while it is at least a thirty-second
// of the objects (and 32 or more), on a list that every sorter takes from
// once its own range is done, oldest (largest) first: no piece waits for one
// thread while others idle. A range is sorted the same way whoever sorts
// it, so the order of equal objects does not depend on the jobs.
namespace parallel_introsort
{
inline constexpr int kMaxJobs = 4;
inline constexpr ptrdiff_t kInsertionSortLimit = 31;
inline constexpr ptrdiff_t kSmallestHandOff = 32;
inline constexpr ptrdiff_t kNintherLimit = 64;
inline constexpr size_t kHandOffShareDivisor = 32;
// Pieces of at least a thirty-second of the objects are disjoint: at most 32
// wait at once (more go to their sorter's own recursion).
inline constexpr int kMaxWaitingRanges = 64;

// clamp(floor(log2 count) - 5, 0, 4).
inline int JobLimit(size_t count)
{
    int log2 = -1;
    for (size_t n = count; n != 0; n >>= 1)
        ++log2;
    const int jobs = log2 - 5;
    return jobs < 0 ? 0 : jobs > kMaxJobs ? kMaxJobs : jobs;
}

template <class T, class Less> class Sorter
{
public:
    // Sorts [first, first + count) in place: the calling thread sorts its
    // share before returning, jobs may still sort theirs; nothing may touch
    // the array until the returned handle is waited for. jobsUsed (may be
    // null) is written by then with the number of jobs that took a range.
    static JobHandle Sort(T* first, size_t count, const Less& less, int* jobsUsed)
    {
        Block* block = TavroNew<Block>(kMemTempJobAlloc);
        block->maxJobs = JobLimit(count);
        block->less = less;
        block->jobsUsed = jobsUsed;
        const size_t share = count / kHandOffShareDivisor;
        block->smallestHandOff = ptrdiff_t(share) > kSmallestHandOff ? ptrdiff_t(share) : kSmallestHandOff;
        JobHandle finished;
        if (block->maxJobs > 0)
            SubmitParallelJob(finished, &HelperJob, block, block->maxJobs, &FinishJob, kJobFlagStartNow);
        if (count != 0)
            SortRange(*block, first, first + count, int64_t(count));
        Range waiting;
        while (block->Take(waiting))
            SortTaken(*block, waiting);
        if (block->maxJobs > 0)
        {
            // The calling thread's last touch of the block: the jobs end once
            // they see nothing outstanding, and the finishing job frees it.
            block->outstanding.fetch_sub(1, std::memory_order_acq_rel);
            return finished;
        }
        SubmitJob(finished, &FinishJob, block);
        return finished;
    }

private:
    struct Range
    {
        T* first = nullptr;
        T* last = nullptr;
        int64_t budget = 0;
    };

    struct alignas(16) Block
    {
        // Ranges put aside for any sorter, in the order they were put: a ring,
        // as the ranges waiting at once are disjoint and so few.
        Mutex mutex;
        Range waiting[kMaxWaitingRanges];
        int32_t put = 0;
        int32_t taken = 0;
        // Ranges put aside and not yet sorted, and the calling thread while
        // it still sorts or takes.
        std::atomic<int32_t> outstanding{1};
        bool jobTookRange[kMaxJobs] = {};
        int32_t maxJobs = 0;
        ptrdiff_t smallestHandOff = kSmallestHandOff;
        Less less{};
        int* jobsUsed = nullptr;

        bool Put(T* first, T* last, int64_t budget)
        {
            AutoLock lock(mutex);
            if (put - taken == kMaxWaitingRanges)
                return false;
            outstanding.fetch_add(1, std::memory_order_relaxed);
            waiting[put++ % kMaxWaitingRanges] = Range{first, last, budget};
            return true;
        }
        bool Take(Range& range)
        {
            AutoLock lock(mutex);
            if (taken == put)
                return false;
            range = waiting[taken++ % kMaxWaitingRanges];
            return true;
        }
    };

    static T* MedianOfThree(T* a, T* b, T* c, const Less& less)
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

    static void InsertionSort(T* first, T* last, const Less& less)
    {
        for (T* i = first + 1; i < last; ++i)
        {
            if (!less(*i, i[-1]))
                continue;
            T moving = std::move(*i);
            T* j = i;
            do
            {
                *j = std::move(j[-1]);
                --j;
            } while (j > first && less(moving, j[-1]));
            *j = std::move(moving);
        }
    }

    static void SiftDown(T* first, ptrdiff_t root, ptrdiff_t count, const Less& less)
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

    static void HeapSort(T* first, T* last, const Less& less)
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

    // The pivot goes to the end, then two cursors swap out-of-place pairs;
    // the pivot's final place.
    static T* Partition(T* first, T* last, const Less& less)
    {
        const ptrdiff_t count = last - first;
        T* end = last - 1;
        T* mid = first + (count - 1) / 2;
        T* pivotAt;
        if (count - 1 > kNintherLimit)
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

        T& pivot = *end;
        T* i = first;
        T* j = end - 1;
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
        return i;
    }

    // True when the range was put aside for any sorter.
    static bool HandOff(Block& block, T* first, T* last, int64_t budget)
    {
        if (block.maxJobs == 0 || last - first < block.smallestHandOff)
            return false;
        return block.Put(first, last, budget);
    }

    static void SortRange(Block& block, T* first, T* last, int64_t budget)
    {
        const Less& less = block.less;
        while (last - first > kInsertionSortLimit && budget >= 1)
        {
            T* split = Partition(first, last, less);
            budget = budget / 4 + budget / 2;
            T* handFirst;
            T* handLast;
            if (split - first < last - (split + 1))
            {
                handFirst = first;
                handLast = split;
                first = split + 1;
            }
            else
            {
                handFirst = split + 1;
                handLast = last;
                last = split;
            }
            if (!HandOff(block, handFirst, handLast, budget))
                SortRange(block, handFirst, handLast, budget);
        }
        if (last - first > kInsertionSortLimit)
            HeapSort(first, last, less);
        else if (last - first >= 2)
            InsertionSort(first, last, less);
    }

    static void SortTaken(Block& block, const Range& range)
    {
        SortRange(block, range.first, range.last, range.budget);
        block.outstanding.fetch_sub(1, std::memory_order_acq_rel);
    }

    // Takes ranges put aside until nothing is outstanding.
    static void HelperJob(void* data, unsigned index)
    {
        Block& block = *static_cast<Block*>(data);
        Range range;
        for (;;)
        {
            if (block.Take(range))
            {
                block.jobTookRange[index] = true;
                SortTaken(block, range);
                continue;
            }
            if (block.outstanding.load(std::memory_order_acquire) == 0)
                return;
            std::this_thread::yield();
        }
    }

    // Runs once every job has ended (or, without jobs, after the calling
    // thread's sort).
    static void FinishJob(void* data)
    {
        Block* block = static_cast<Block*>(data);
        int used = 0;
        for (int k = 0; k < block->maxJobs; ++k)
            used += block->jobTookRange[k] ? 1 : 0;
        if (block->jobsUsed != nullptr)
            *block->jobsUsed = used;
        TavroDelete(block, kMemTempJobAlloc);
    }
};
} // namespace parallel_introsort
