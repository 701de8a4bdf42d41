#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <latch>
#include <malloc.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "runtime/foundation/allocators/DynamicHeapAllocator.h"
#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/allocators/TavroDefaultAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "tests/support/ReportCapture.h"

using DefaultHeap = TavroDefaultAllocator<LowLevelAllocator>;
using PooledHeap = DynamicHeapAllocator<LowLevelAllocator>;

TEST(TavroDefaultAllocator, PaddingIsMarkedAndTheHeaderKeepsTheRequestedSize)
{
    DefaultHeap heap("TEST");
    const int aligns[] = {16, 32, 64, 256};
    for (int align : aligns)
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(100, align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u);
        EXPECT_EQ(heap.GetPtrSize(p), 100u);
        uint64_t header;
        std::memcpy(&header, p - 8, 8);
        ASSERT_EQ(header, 100u * 2 + 1) << align; // malloc's 16-byte alignment always leaves padding here
        uint32_t padding;
        std::memcpy(&padding, p - 12, 4);
        ASSERT_GE(padding, 8u);
        for (uint32_t i = 0; i + 4 < padding; ++i)
            EXPECT_EQ(p[-8 - int(padding) + int(i)], 0xAA);
        heap.Deallocate(p);
    }
}

TEST(TavroDefaultAllocator, StatisticsAndTablesComeBackWhenTheLastBlockIsFreed)
{
    DefaultHeap heap("TEST");
    EXPECT_EQ(heap.GetBookkeepingMemorySize(), 0u);
    void* a = heap.Allocate(40, 16);
    const size_t oneBlock = heap.GetBookkeepingMemorySize();
    // One block needs a table of each level plus its own bookkeeping.
    EXPECT_EQ(oneBlock, DefaultHeap::kTopTableBytes + DefaultHeap::kSecondTableBytes +
                            DefaultHeap::kThirdTableBytes + DefaultHeap::kLeafBytes + 23);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 40u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 40u + 23);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    void* b = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 1040u);
    EXPECT_TRUE(heap.Contains(a));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(a) + 16));
    heap.Deallocate(a);
    heap.Deallocate(b);
    EXPECT_FALSE(heap.Contains(a));
    EXPECT_EQ(heap.GetBookkeepingMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 1040u);
}

TEST(TavroDefaultAllocator, ReallocateKeepsTheBytesAndTheOwnership)
{
    DefaultHeap heap("TEST");
    char* p = static_cast<char*>(heap.Allocate(64, 64));
    for (int i = 0; i < 64; ++i)
        p[i] = char(i + 1);
    char* q = static_cast<char*>(heap.Reallocate(p, 100000, 64));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(q[i], char(i + 1));
    EXPECT_TRUE(heap.Contains(q));
    EXPECT_EQ(heap.GetPtrSize(q), 100000u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    int local;
    EXPECT_FALSE(heap.TryDeallocate(&local));
    EXPECT_TRUE(heap.TryDeallocate(q));
}

TEST(DynamicHeapAllocator, SmallRequestsUsePoolsAndLargeOnesTheirOwnBlock)
{
    PooledHeap heap(1024 * 1024, 0, true, "POOLED");
    void* small = heap.Allocate(100, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedMemorySize(), 1024u * 1024);
    void* large = heap.Allocate(2 * 1024 * 1024, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetLargeBlockCount(), 1);
    EXPECT_EQ(heap.GetPtrSize(large), 2u * 1024 * 1024);
    EXPECT_TRUE(heap.Contains(small));
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetNumberOfAllocations(), 2);

    heap.Deallocate(large);
    EXPECT_EQ(heap.GetLargeBlockCount(), 0);
    heap.Deallocate(small); // the pool's last block: the pool goes back to the system
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_FALSE(heap.Contains(small));
}

TEST(DynamicHeapAllocator, ManyBlocksSpreadOverPoolsAndReallocateKeepsData)
{
    PooledHeap heap(64 * 1024, 0, true, "POOLED");
    std::vector<char*> blocks;
    for (int i = 0; i < 500; ++i)
    {
        char* p = static_cast<char*>(heap.Allocate(size_t(200 + i), 16));
        ASSERT_NE(p, nullptr);
        std::memset(p, i & 0x7F, size_t(200 + i));
        blocks.push_back(p);
    }
    EXPECT_GT(heap.GetPoolCount(), 1);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (int i = 0; i < 500; i += 2)
    {
        char* q = static_cast<char*>(heap.Reallocate(blocks[size_t(i)], 3000, 16));
        ASSERT_NE(q, nullptr);
        for (int k = 0; k < 200 + i; ++k)
            ASSERT_EQ(q[k], char(i & 0x7F));
        blocks[size_t(i)] = q;
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    for (char* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST(LowLevelAllocator, CallocRefusesAnOverflowingProduct)
{
    ReportCapture capture;
    EXPECT_EQ(LowLevelAllocator::CallocChecked(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(capture.CountContaining("Overflow in memory allocator."), 1);
    void* p = LowLevelAllocator::CallocChecked(4, 8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<uint64_t*>(p)[3], 0u);
    LowLevelAllocator::Free(p);
}

TEST(LowLevelAllocator, BlocksOfWholeLinesShareNoLineWithOthers)
{
    const size_t sizes[] = {1, 63, 64, 65, 4912};
    for (size_t size : sizes)
    {
        char* before = static_cast<char*>(LowLevelAllocator::Malloc(24));
        char* lines = static_cast<char*>(LowLevelAllocator::MallocLines(size));
        char* after = static_cast<char*>(LowLevelAllocator::Malloc(24));
        ASSERT_NE(lines, nullptr) << size;
        const uintptr_t first = reinterpret_cast<uintptr_t>(lines);
        EXPECT_EQ(first % 64, 0u) << size;
        // Its whole lines are usable, and no other block reaches into them.
        const uintptr_t end = first + (size + 63) / 64 * 64;
        EXPECT_GE(malloc_usable_size(lines), end - first) << size;
        for (char* other : {before, after})
        {
            const uintptr_t begin = reinterpret_cast<uintptr_t>(other);
            EXPECT_TRUE(begin + 24 <= first || begin >= end) << size;
        }
        std::memset(lines, 0x5A, end - first);
        LowLevelAllocator::Free(after);
        LowLevelAllocator::Free(lines);
        LowLevelAllocator::Free(before);
    }
    EXPECT_EQ(LowLevelAllocator::MallocLines(SIZE_MAX - 10), nullptr);
}

// The memory manager's heaps keep small freed blocks per thread; every answer
// stays exact meanwhile: a cached block is not owned, the statistics leave
// with the free, and the blocks go back to the system when the thread ends.
TEST(TavroDefaultAllocatorCaches, FreedBlocksWaitInTheThreadsCacheAndComeBackAtItsEnd)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::thread worker(
        [&]
        {
            void* a = heap.Allocate(40, 16);
            void* b = heap.Allocate(200, 16);
            EXPECT_EQ(heap.GetAllocatedMemorySize(), 240u);
            EXPECT_EQ(heap.GetNumberOfAllocations(), 2);
            EXPECT_EQ(heap.GetPtrSize(a), 40u);
            heap.Deallocate(a);
            EXPECT_TRUE(heap.TryDeallocate(b));
            EXPECT_FALSE(heap.Contains(a));
            EXPECT_FALSE(heap.TryDeallocate(a)); // cached, so no longer live
            EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
            EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
            EXPECT_GT(heap.GetReservedMemorySize(), 0u); // still taken from the system
            // The same class comes back from the cache, with the new size.
            void* again = heap.Allocate(33, 16);
            EXPECT_EQ(again, a);
            EXPECT_TRUE(heap.Contains(again));
            EXPECT_EQ(heap.GetPtrSize(again), 33u);
            EXPECT_EQ(heap.GetAllocatedMemorySize(), 33u);
            heap.Deallocate(again);
        });
    worker.join(); // the cache goes back with the thread, and the two runs it emptied are kept
    EXPECT_EQ(heap.GetKeptRunBytes(), 2 * DefaultHeap::kRunBytes);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 240u);
}

TEST(TavroDefaultAllocatorCaches, BlocksFreedOnAnotherThreadAndFullBinsFlushInBatches)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::vector<void*> blocks;
    size_t reservedWhileLive = 0;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < 64000; ++i)
                blocks.push_back(heap.Allocate(size_t(16 + i % 240), 16));
        });
    producer.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 64000);
    reservedWhileLive = heap.GetReservedMemorySize();
    std::thread consumer(
        [&]
        {
            for (void* p : blocks)
                heap.Deallocate(p);
            EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
            // A bin holds a bounded number of blocks: the rest went back
            // already, their runs kept for reuse.
            EXPECT_LE(heap.GetReservedMemorySize() - heap.GetKeptRunBytes(), reservedWhileLive / 4);
            heap.ThreadCleanup(); // as the memory manager does when a thread ends
            EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
        });
    consumer.join();
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    for (void* p : blocks)
        EXPECT_FALSE(heap.Contains(p));
}

// Blocks come from runs carved ahead of need: each handed-out block is owned,
// aligned and apart from the others, and no address between them is owned.
TEST(TavroDefaultAllocatorCaches, ManyBlocksWithoutFreesAreOwnedOneByOne)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::thread worker(
        [&]
        {
            std::vector<char*> blocks;
            for (int i = 0; i < 3000; ++i)
            {
                size_t size = size_t(1 + i % 256);
                char* p = static_cast<char*>(heap.Allocate(size, 16));
                ASSERT_NE(p, nullptr);
                std::memset(p, i & 0xFF, size);
                blocks.push_back(p);
            }
            std::vector<char*> sorted(blocks);
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size(); ++i)
            {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(sorted[i]) & 15, 0u);
                if (i + 1 < sorted.size())
                {
                    EXPECT_GE(sorted[i + 1] - sorted[i], ptrdiff_t(heap.GetPtrSize(sorted[i])));
                }
            }
            for (int i = 0; i < 3000; ++i)
            {
                EXPECT_TRUE(heap.Contains(blocks[i]));
                EXPECT_EQ(heap.GetPtrSize(blocks[i]), size_t(1 + i % 256));
                EXPECT_EQ(static_cast<unsigned char>(blocks[i][0]), unsigned(i & 0xFF));
            }
            // The slot after a block in its run is owned only when it was
            // handed out itself.
            for (char* p : blocks)
            {
                char* next = p + ((heap.GetPtrSize(p) + 15) & ~size_t(15)) + 16;
                if (std::binary_search(sorted.begin(), sorted.end(), next))
                    continue;
                EXPECT_FALSE(heap.Contains(next));
                EXPECT_FALSE(heap.TryDeallocate(next));
            }
            EXPECT_EQ(heap.GetNumberOfAllocations(), 3000);
            size_t expected = 0;
            for (int i = 0; i < 3000; ++i)
                expected += size_t(1 + i % 256);
            EXPECT_EQ(heap.GetAllocatedMemorySize(), expected);
            EXPECT_GE(heap.GetPeakAllocatedMemorySize(), expected);
            for (char* p : blocks)
                EXPECT_TRUE(heap.TryDeallocate(p));
        });
    worker.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
}

// A class block moves when it changes size: into another class, out of the
// classes, or back in; the bytes come along and the old address is let go.
// Objects made one after another (an instance's components, then the next
// instance's) come from their classes' runs, each class's blocks one stride
// apart in the order they were made, so that a walk over the objects in
// that order reads memory at a constant stride. Blocks above 256 bytes start
// a cache line, one whole number of lines apart, and so serve requests
// aligned to 32 or 64 bytes too; a block above the largest class is one of
// its own.
TEST(TavroDefaultAllocatorCaches, BlocksOfAClassMadeInARowLieOneStrideApart)
{
    struct Case
    {
        size_t first, second; // made in turn, as two objects of each instance
        int secondAlign;
        ptrdiff_t firstStride, secondStride;
    };
    const Case cases[] = {
        {1, 40, 16, 32, 64},      {200, 256, 16, 224, 272},     {272, 408, 16, 320, 448},
        {320, 512, 64, 384, 576}, {1000, 1024, 16, 1024, 1088}, {408, 408, 16, 2 * 448, 2 * 448},
        {512, 100, 32, 576, 320}, {40, 200, 64, 64, 320},
    };
    for (const Case& c : cases)
    {
        DefaultHeap heap("CACHED");
        heap.EnableThreadCaches();
        std::thread worker(
            [&]
            {
                constexpr int kInstances = 12;
                std::vector<char*> first, second;
                for (int i = 0; i < kInstances; ++i)
                {
                    first.push_back(static_cast<char*>(heap.Allocate(c.first, 16)));
                    second.push_back(static_cast<char*>(heap.Allocate(c.second, c.secondAlign)));
                }
                for (int i = 0; i < kInstances; ++i)
                {
                    const size_t at = size_t(i);
                    if (i + 1 < kInstances)
                    {
                        EXPECT_EQ(first[at + 1] - first[at], c.firstStride) << c.first << " " << i;
                        EXPECT_EQ(second[at + 1] - second[at], c.secondStride) << c.second << " " << i;
                    }
                    const uintptr_t lineAlign = c.first > 256 ? 64 : 16;
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(first[at]) % lineAlign, 0u) << c.first;
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(second[at]) % uintptr_t(c.secondAlign), 0u)
                        << c.second;
                    uint64_t header;
                    std::memcpy(&header, second[at] - 8, 8);
                    EXPECT_NE(header & (uint64_t(1) << 62), 0u) << c.second << ": a block of a run";
                    EXPECT_TRUE(heap.Contains(first[at]));
                    EXPECT_GE(heap.GetPtrSize(second[at]), c.second);
                    std::memset(first[at], 0x5A, c.first);
                    std::memset(second[at], 0xA5, c.second);
                }
                for (int i = 0; i < kInstances; ++i)
                {
                    heap.Deallocate(first[size_t(i)]);
                    heap.Deallocate(second[size_t(i)]);
                }
                EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
                EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
            });
        worker.join();
        EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes()) << c.first;
    }

    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    const size_t own = DefaultHeap::kLargestCachedSize + 1;
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(own, 16));
    uint64_t header;
    std::memcpy(&header, p - 8, 8);
    EXPECT_EQ(header >> 1, own) << "no class bit: a block of its own";
    EXPECT_EQ(header & (uint64_t(1) << 62), 0u);
    EXPECT_EQ(heap.GetKeptRunBytes() + heap.GetReservedMemorySize(), own + 23);
    heap.Deallocate(p);
    // Alignments beyond a line are not the runs'.
    unsigned char* wide = static_cast<unsigned char*>(heap.Allocate(300, 128));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    std::memcpy(&header, wide - 8, 8);
    EXPECT_EQ(header & (uint64_t(1) << 62), 0u);
    heap.Deallocate(wide);
}

// Threads write the headers and links of their own blocks on every use: two
// threads' blocks from one run must share no cache line, also when a refill
// took blocks that came home first and carved only the rest, and whatever the
// run's address.
TEST(TavroDefaultAllocatorCaches, BlocksOfTwoThreadsRefillsShareNoCacheLine)
{
    const size_t sizes[] = {16, 32, 48, 64, 80, 96, 144, 256};
    for (size_t size : sizes)
    {
        DefaultHeap heap("CACHED");
        heap.EnableThreadCaches();
        // Two refills made, five freed: they come home at the thread's end.
        std::vector<void*> kept;
        std::thread maker(
            [&]
            {
                for (int i = 0; i < 64; ++i)
                    kept.push_back(heap.Allocate(size, 16));
                for (int i = 0; i < 5; ++i)
                {
                    heap.Deallocate(kept.back());
                    kept.pop_back();
                }
            });
        maker.join();
        // The first thread keeps what its refill left over while the second
        // takes its blocks.
        std::vector<void*> blocks[2];
        std::latch made(1);
        std::latch checked(1);
        std::thread first(
            [&]
            {
                for (int i = 0; i < 32; ++i)
                    blocks[0].push_back(heap.Allocate(size, 16));
                made.count_down();
                checked.wait();
                for (void* p : blocks[0])
                    heap.Deallocate(p);
            });
        made.wait();
        std::thread second(
            [&]
            {
                for (int i = 0; i < 32; ++i)
                    blocks[1].push_back(heap.Allocate(size, 16));
            });
        second.join();
        // A block's slot: its run's spare word and header, then its bytes.
        auto linesOf = [size](void* p)
        {
            uintptr_t at = reinterpret_cast<uintptr_t>(p);
            return std::pair<uintptr_t, uintptr_t>((at - 16) / 64, (at + size - 1) / 64);
        };
        std::set<uintptr_t> firstLines;
        for (void* p : blocks[0])
            for (uintptr_t line = linesOf(p).first; line <= linesOf(p).second; ++line)
                firstLines.insert(line);
        int shared = 0;
        for (void* p : blocks[1])
            for (uintptr_t line = linesOf(p).first; line <= linesOf(p).second; ++line)
                shared += int(firstLines.count(line));
        EXPECT_EQ(shared, 0) << size;
        checked.count_down();
        first.join();
        for (void* p : blocks[1])
            heap.Deallocate(p);
        for (void* p : kept)
            heap.Deallocate(p);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 0) << size;
    }
}

// A run of a line class is filled to its end whatever the run's address:
// every block lies inside the run's 64 KiB and none overlaps the next.
TEST(TavroDefaultAllocatorCaches, ALineClassFillsItsRunsToTheEnd)
{
    for (size_t size : {272u, 520u, 1024u})
    {
        DefaultHeap heap("CACHED");
        heap.EnableThreadCaches();
        std::thread worker(
            [&]
            {
                std::vector<char*> blocks;
                for (int i = 0; i < 400; ++i)
                {
                    blocks.push_back(static_cast<char*>(heap.Allocate(size, 16)));
                    std::memset(blocks.back(), i, size);
                }
                for (int i = 0; i < 400; ++i)
                    for (size_t k = 0; k < size; k += 97)
                        ASSERT_EQ(blocks[size_t(i)][k], char(i)) << size << " " << i;
                const size_t stride = (size + 15) / 16 * 16 + 16 + 63;
                const size_t perRun = (DefaultHeap::kRunBytes - 128 - size) / (stride / 64 * 64) + 1;
                const size_t runs = (400 + perRun - 1) / perRun;
                EXPECT_LE(heap.GetReservedMemorySize(), (runs + 1) * DefaultHeap::kRunBytes) << size;
                for (char* p : blocks)
                    heap.Deallocate(p);
            });
        worker.join();
        EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    }
}

TEST(TavroDefaultAllocatorCaches, ReallocateMovesClassBlocksWithTheirBytes)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::thread worker(
        [&]
        {
            char* p = static_cast<char*>(heap.Allocate(24, 16));
            for (int i = 0; i < 24; ++i)
                p[i] = char(i);
            struct Step
            {
                size_t size;
                size_t kept; // bytes that must survive the move
            };
            const Step steps[] = {{100, 24}, {300, 100}, {40, 40}, {8, 8}};
            for (const Step& step : steps)
            {
                char* moved = static_cast<char*>(heap.Reallocate(p, step.size, 16));
                ASSERT_NE(moved, nullptr);
                for (size_t i = 0; i < step.kept; ++i)
                    ASSERT_EQ(moved[i], char(i)) << step.size;
                for (size_t i = step.kept; i < step.size; ++i)
                    moved[i] = char(i);
                if (moved != p)
                {
                    EXPECT_FALSE(heap.Contains(p));
                }
                EXPECT_TRUE(heap.Contains(moved));
                EXPECT_EQ(heap.GetPtrSize(moved), step.size);
                EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
                EXPECT_EQ(heap.GetAllocatedMemorySize(), step.size);
                p = moved;
            }
            heap.Deallocate(p);
        });
    worker.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
}

namespace
{
DefaultHeap* g_LateFreeHeap = nullptr;

// Its destructor runs after the thread's caches were given back: the block
// it frees goes to the shared heap directly.
struct LateFree
{
    void* block = nullptr;
    ~LateFree()
    {
        if (block != nullptr)
            g_LateFreeHeap->Deallocate(block);
    }
};
} // namespace

TEST(TavroDefaultAllocatorCaches, ABlockFreedAfterTheThreadsCachesWentGoesHomeToo)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    g_LateFreeHeap = &heap;
    std::thread worker(
        [&]
        {
            thread_local LateFree late; // made before the thread's first cache
            late.block = heap.Allocate(64, 16);
            EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
        });
    worker.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
    g_LateFreeHeap = nullptr;
}

// A thread that frees what another made, and ends first: the heap's counts
// stay exact while the maker lives on.
TEST(TavroDefaultAllocatorCaches, AFreerEndingBeforeTheMakerLeavesExactCounts)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;
    std::vector<void*> blocks;
    std::thread maker(
        [&]
        {
            for (int i = 0; i < 500; ++i)
                blocks.push_back(heap.Allocate(size_t(16 + i % 100), 16));
            std::unique_lock<std::mutex> lock(mutex);
            stage = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return stage == 2; });
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    std::thread freer(
        [&]
        {
            for (void* p : blocks)
                heap.Deallocate(p);
        });
    freer.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    maker.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
}

// Statistics and ownership asked while other threads allocate and free.
TEST(TavroDefaultAllocatorCaches, StatisticsReadWhileThreadsAllocate)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    void* mine = heap.Allocate(64, 16);
    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                void* batch[64];
                for (int round = 0; round < 300; ++round)
                {
                    for (int i = 0; i < 64; ++i)
                    {
                        batch[i] = heap.Allocate(size_t(16 + (i * 37 + t) % 400), 16);
                        std::memset(batch[i], t, 16);
                    }
                    for (int i = 63; i >= 0; --i)
                        heap.Deallocate(batch[i]);
                }
                running.fetch_sub(1);
            });
    bool sawMine = true;
    while (running.load() != 0)
    {
        (void)(heap.GetAllocatedMemorySize() + heap.GetBookkeepingMemorySize());
        sawMine = sawMine && heap.Contains(mine) && heap.GetNumberOfAllocations() >= 1;
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(sawMine);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 64u);
    heap.Deallocate(mine);
    heap.ThreadCleanup();
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
}

// A heap that goes while a thread still holds cached blocks gives them back
// itself; the thread then ends without touching it.
TEST(TavroDefaultAllocatorCaches, AHeapGoingBeforeAThreadTakesItsCachedBlocks)
{
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;
    auto* heap = TavroNew<DefaultHeap>(kMemNewDelete, "CACHED");
    heap->EnableThreadCaches();
    std::thread worker(
        [&]
        {
            heap->Deallocate(heap->Allocate(100, 16));
            std::unique_lock<std::mutex> lock(mutex);
            stage = 1;
            changed.notify_all();
            changed.wait(lock, [&] { return stage == 2; });
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    TavroDelete(heap, kMemNewDelete);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    worker.join();
}

// A run whose last block came home is kept: it owns no block, counts as
// reserved, and serves the next refill of its class at the same addresses.
TEST(TavroDefaultAllocatorCaches, AnEmptiedRunServesItsClassAgainAtTheSameAddresses)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::thread worker(
        [&]
        {
            std::vector<char*> first;
            for (int i = 0; i < 3000; ++i) // 48-byte blocks, 1023 to a run: three runs
                first.push_back(static_cast<char*>(heap.Allocate(48, 16)));
            const size_t reservedWhileLive = heap.GetReservedMemorySize();
            for (char* p : first)
                heap.Deallocate(p);
            heap.ThreadCleanup();
            EXPECT_EQ(heap.GetKeptRunBytes(), 3 * DefaultHeap::kRunBytes);
            EXPECT_EQ(heap.GetReservedMemorySize(), reservedWhileLive);
            EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
            EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
            for (char* p : first)
            {
                ASSERT_FALSE(heap.Contains(p));
                ASSERT_FALSE(heap.TryDeallocate(p));
            }

            std::vector<char*> sorted(first);
            std::sort(sorted.begin(), sorted.end());
            std::vector<char*> again;
            for (int i = 0; i < 3000; ++i)
            {
                char* p = static_cast<char*>(heap.Allocate(40, 16));
                std::memset(p, i & 0xFF, 40);
                again.push_back(p);
            }
            EXPECT_EQ(heap.GetReservedMemorySize(), reservedWhileLive); // no run was made
            EXPECT_EQ(heap.GetKeptRunBytes(), 0u);
            EXPECT_EQ(heap.GetAllocatedMemorySize(), 3000u * 40);
            // The three runs' 3069 slots hold both sets: all but the 69
            // slots never handed out before come back.
            int reused = 0;
            for (int i = 0; i < 3000; ++i)
            {
                char* p = again[size_t(i)];
                reused += std::binary_search(sorted.begin(), sorted.end(), p) ? 1 : 0;
                EXPECT_TRUE(heap.Contains(p));
                EXPECT_EQ(heap.GetPtrSize(p), 40u);
                EXPECT_EQ(static_cast<unsigned char>(p[39]), unsigned(i & 0xFF));
            }
            EXPECT_GE(reused, 3000 - 69);
            for (char* p : again)
                heap.Deallocate(p);
        });
    worker.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetKeptRunBytes(), 3 * DefaultHeap::kRunBytes);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
}

// A kept run of one class serves another when that class has none: carved for
// the new size, its old blocks no longer answered for.
TEST(TavroDefaultAllocatorCaches, AnEmptiedRunIsCarvedAnewForAnotherClass)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    std::thread worker(
        [&]
        {
            std::vector<char*> small;
            for (int i = 0; i < 1000; ++i) // 16-byte blocks: one run
                small.push_back(static_cast<char*>(heap.Allocate(16, 16)));
            const char* lowest = *std::min_element(small.begin(), small.end());
            for (char* p : small)
                heap.Deallocate(p);
            heap.ThreadCleanup();
            ASSERT_EQ(heap.GetKeptRunBytes(), DefaultHeap::kRunBytes);
            const size_t reserved = heap.GetReservedMemorySize();

            // The first slot's user bytes lie 80 bytes into the run.
            const char* runBegin = lowest - 80;
            std::vector<char*> large;
            for (int i = 0; i < 200; ++i)
            {
                char* p = static_cast<char*>(heap.Allocate(200, 16));
                ASSERT_GE(p, runBegin);
                ASSERT_LE(p + 200, runBegin + DefaultHeap::kRunBytes);
                std::memset(p, i, 200);
                large.push_back(p);
            }
            EXPECT_EQ(heap.GetReservedMemorySize(), reserved);
            EXPECT_EQ(heap.GetKeptRunBytes(), 0u);
            EXPECT_EQ(heap.GetNumberOfAllocations(), 200);
            EXPECT_EQ(heap.GetAllocatedMemorySize(), 200u * 200);
            std::vector<char*> sorted(large);
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < 200; ++i)
            {
                char* p = large[size_t(i)];
                EXPECT_TRUE(heap.Contains(p));
                EXPECT_EQ(heap.GetPtrSize(p), 200u);
                for (int k = 0; k < 200; k += 37)
                    ASSERT_EQ(static_cast<unsigned char>(p[k]), unsigned(i));
            }
            for (char* p : small)
            {
                if (std::binary_search(sorted.begin(), sorted.end(), p))
                    continue;
                ASSERT_FALSE(heap.Contains(p));
                ASSERT_FALSE(heap.TryDeallocate(p));
            }
            for (char* p : large)
                EXPECT_TRUE(heap.TryDeallocate(p));
            heap.ThreadCleanup();
            EXPECT_EQ(heap.GetKeptRunBytes(), DefaultHeap::kRunBytes);
        });
    worker.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), DefaultHeap::kRunBytes);
}

namespace
{
// 256-byte blocks: 240 fill a run.
constexpr int kBlocksPerLargestRun = 240;

// Makes runs full runs of 256-byte blocks on a thread of its own, then frees
// the blocks of the emptied runs (those at the highest addresses), and ends
// the thread; the rest stay live and are returned.
std::vector<void*> FillAndEmptyRuns(DefaultHeap& heap, int runs, int emptied)
{
    std::vector<void*> blocks;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < runs * kBlocksPerLargestRun; ++i)
                blocks.push_back(heap.Allocate(256, 16));
            std::sort(blocks.begin(), blocks.end());
            for (size_t i = size_t(runs - emptied) * kBlocksPerLargestRun; i < blocks.size(); ++i)
                heap.Deallocate(blocks[i]);
            blocks.resize(size_t(runs - emptied) * kBlocksPerLargestRun);
        });
    worker.join();
    return blocks;
}
} // namespace

// Between frame maintenances every emptied run is kept; a maintenance keeps
// at most the larger of the floor and a quarter of the run bytes in use.
TEST(TavroDefaultAllocatorCaches, AFrameMaintenanceGivesBackTheKeptRunsBeyondTheBound)
{
    struct Case
    {
        int runs;
        int emptied;
        size_t keptAfter; // in runs
    };
    const size_t floorRuns = DefaultHeap::kKeptRunFloor / DefaultHeap::kRunBytes;
    const Case cases[] = {
        {100, 100, floorRuns},                     // nothing in use: the floor
        {260, 100, 160 / 4},                       // a quarter of the 160 runs in use, above the floor
        {40, 20, 20},                              // under the floor: all kept
        {floorRuns + 1, floorRuns + 1, floorRuns}, // one run over the floor
    };
    for (const Case& c : cases)
    {
        DefaultHeap heap("CACHED");
        heap.EnableThreadCaches();
        std::vector<void*> live = FillAndEmptyRuns(heap, c.runs, c.emptied);
        ASSERT_EQ(heap.GetKeptRunBytes(), size_t(c.emptied) * DefaultHeap::kRunBytes) << c.runs;
        const size_t liveReserved = heap.GetReservedMemorySize() - heap.GetKeptRunBytes();
        EXPECT_EQ(liveReserved, size_t(c.runs - c.emptied) * DefaultHeap::kRunBytes);
        heap.FrameMaintenance(false);
        EXPECT_EQ(heap.GetKeptRunBytes(), c.keptAfter * DefaultHeap::kRunBytes) << c.runs;
        EXPECT_EQ(heap.GetReservedMemorySize(), liveReserved + heap.GetKeptRunBytes());
        EXPECT_EQ(heap.GetNumberOfAllocations(), int(live.size()));
        EXPECT_EQ(heap.GetAllocatedMemorySize(), live.size() * 256);
        for (void* p : live)
            ASSERT_TRUE(heap.Contains(p));
        for (void* p : live)
            heap.Deallocate(p); // on this thread: into its cache, flushed below
        heap.ThreadCleanup();
        EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
        EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes());
    }
}

// Threads make and free blocks of changing classes (so kept runs are taken
// back by their class and by others) and end, while this thread reads the
// statistics, asks about a block of its own and trims the kept runs.
TEST(TavroDefaultAllocatorCaches, StatisticsReadWhileThreadsEmptyAndRetakeRuns)
{
    DefaultHeap heap("CACHED");
    heap.EnableThreadCaches();
    // A block of its own, outside the runs.
    const size_t ownSize = DefaultHeap::kLargestCachedSize + 1000;
    void* mine = heap.Allocate(ownSize, 16);
    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::vector<void*> blocks(1500);
                for (int round = 0; round < 12; ++round)
                {
                    size_t size = size_t(16 * (1 + (round * 5 + t * 3) % 16));
                    for (void*& p : blocks)
                    {
                        p = heap.Allocate(size, 16);
                        std::memset(p, t, 16);
                    }
                    for (void* p : blocks)
                        heap.Deallocate(p);
                    heap.ThreadCleanup();
                }
                running.fetch_sub(1);
            });
    bool sawMine = true;
    while (running.load() != 0)
    {
        (void)(heap.GetAllocatedMemorySize() + heap.GetReservedMemorySize() + heap.GetKeptRunBytes());
        sawMine = sawMine && heap.Contains(mine) && heap.GetNumberOfAllocations() >= 1;
        heap.FrameMaintenance(false);
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(sawMine);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), ownSize);
    EXPECT_EQ(heap.GetReservedMemorySize(), heap.GetKeptRunBytes() + ownSize + 23);
    heap.Deallocate(mine);
}

namespace
{
size_t SystemHeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

// Kept runs left when the threads ended go back to the system with the heap.
TEST(TavroDefaultAllocatorShutdown, KeptRunsGoBackToTheSystemWithTheHeap)
{
    const size_t before = SystemHeapInUse();
    {
        DefaultHeap heap("CACHED");
        heap.EnableThreadCaches();
        std::vector<void*> live = FillAndEmptyRuns(heap, 100, 100);
        EXPECT_TRUE(live.empty());
        EXPECT_EQ(heap.GetKeptRunBytes(), 100 * DefaultHeap::kRunBytes);
    }
    // Far less than the 6.4 MB of runs: what is left is the C library's own.
    EXPECT_LT(SystemHeapInUse(), before + 1024 * 1024);
}
