#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"

// The render loops' parallel introspective sort (render objects, depth-pass
// records, shadow-caster items): quicksort with a ninther pivot that hands
// the smaller side of a partition to one of up to four jobs, insertion sort
// for short ranges and heap sort once the depth budget runs out.
//
// Handing off the smaller side the moment a slot is free lets the thread
// that made the first partition spend every slot on its own ever smaller
// pieces, while the first piece it handed off (close to half the objects)
// sorts alone and bounds the whole sort. A side is therefore handed off only
// while it is at least a ninth of the objects (and 32 or more): each job then
// starts from a sizeable piece, and a job whose piece is still large finds a
// slot for its own first halves.
namespace parallel_introsort
{
inline constexpr int kMaxJobs = 4;
inline constexpr ptrdiff_t kInsertionSortLimit = 31;
inline constexpr ptrdiff_t kSmallestHandOff = 32;
inline constexpr ptrdiff_t kNintherLimit = 64;
inline constexpr size_t kHandOffShareDivisor = 9;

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
        if (count != 0)
            SortRange(*block, first, first + count, int64_t(count));
        JobHandle finished;
        SubmitJob(finished, &FinishJob, block);
        return finished;
    }

private:
    struct Block;

    struct Slot
    {
        Block* block = nullptr;
        T* first = nullptr;
        T* last = nullptr;
        int64_t budget = 0;
        JobHandle fence;
        // Set once the fence is written: the finishing job may then wait on it.
        std::atomic<bool> submitted{false};
    };

    struct alignas(16) Block
    {
        Slot slots[kMaxJobs];
        std::atomic<int32_t> counter{-1};
        int32_t maxJobs = 0;
        ptrdiff_t smallestHandOff = kSmallestHandOff;
        Less less{};
        int* jobsUsed = nullptr;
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

    // True when a job took the range.
    static bool HandOff(Block& block, T* first, T* last, int64_t budget)
    {
        if (last - first < block.smallestHandOff)
            return false;
        const int32_t claimed = block.counter.fetch_add(1, std::memory_order_seq_cst) + 1;
        if (claimed >= block.maxJobs)
        {
            block.counter.store(block.maxJobs, std::memory_order_seq_cst);
            return false;
        }
        Slot& slot = block.slots[claimed];
        slot.block = &block;
        slot.first = first;
        slot.last = last;
        slot.budget = budget;
        SubmitJob(slot.fence, &SlotJob, &slot, kJobFlagStartNow);
        slot.submitted.store(true, std::memory_order_release);
        return true;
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

    static void SlotJob(void* data)
    {
        Slot& slot = *static_cast<Slot*>(data);
        SortRange(*slot.block, slot.first, slot.last, slot.budget);
    }

    // Slots are claimed in order and only by sorters still running, so once
    // the slots before k are done and k is unclaimed, no later claim can come.
    static void FinishJob(void* data)
    {
        Block* block = static_cast<Block*>(data);
        int used = 0;
        for (int k = 0; k < block->maxJobs; ++k)
        {
            if (block->counter.load(std::memory_order_seq_cst) < k)
                break;
            Slot& slot = block->slots[k];
            // The claimer is between its claim and its submission, on a
            // thread of its own: it is about to finish.
            while (!slot.submitted.load(std::memory_order_acquire))
                std::this_thread::yield();
            WaitForJob(slot.fence);
            ++used;
        }
        if (block->jobsUsed != nullptr)
            *block->jobsUsed = used;
        TavroDelete(block, kMemTempJobAlloc);
    }
};
} // namespace parallel_introsort
