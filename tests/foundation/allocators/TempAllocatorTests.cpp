#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/allocators/TLSAllocator.h"
#include "runtime/foundation/allocators/ThreadsafeLinearAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "tests/support/ReportCapture.h"

TEST(StackAllocator, FreedBlocksPopOnceEverythingAboveThemIsFreed)
{
    StackAllocator stack(64 * 1024, kMemTempOverflow, "STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);
    EXPECT_EQ(stack.GetBookkeepingMemorySize(), 48u);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.Contains(c));
    stack.Deallocate(c); // c pops, then b because it is marked freed
    // The next allocation reuses the space right after a.
    void* d = stack.Allocate(50, 16);
    EXPECT_EQ(static_cast<char*>(d), static_cast<char*>(a) + 128); // a ends at +100; header at +112
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(StackAllocator, AlignedRequestsAndInPlaceReallocation)
{
    StackAllocator stack(64 * 1024, kMemTempOverflow, "STACK");
    char* a = static_cast<char*>(stack.Allocate(10, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    std::memcpy(a, "abcdefghij", 10);
    EXPECT_EQ(stack.Reallocate(a, 1000, 16), a); // the top grows in place
    EXPECT_EQ(stack.GetPtrSize(a), 1000u);
    char* b = static_cast<char*>(stack.Allocate(10, 16));
    char* moved = static_cast<char*>(stack.Reallocate(a, 2000, 16)); // no longer the top: moves
    EXPECT_NE(moved, a);
    EXPECT_EQ(std::memcmp(moved, "abcdefghij", 10), 0);
    EXPECT_EQ(stack.Reallocate(b, 5, 16), b); // shrinking stays
    stack.Deallocate(moved);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
}

// Odd sizes with alignments below the header's own would leave the next
// header on an odd address; every block keeps at least 8-byte alignment.
TEST(StackAllocator, SmallAlignmentsKeepTheHeadersAligned)
{
    StackAllocator stack(64 * 1024, kMemTempOverflow, "STACK");
    const struct
    {
        size_t size;
        int align;
    } requests[] = {{3, 1}, {1, 2}, {5, 4}, {7, 1}, {0, 1}, {9, 2}, {13, 8}, {1, 16}};
    std::vector<char*> blocks;
    for (const auto& request : requests)
    {
        char* p = static_cast<char*>(stack.Allocate(request.size, request.align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << request.size << "/" << request.align;
        EXPECT_TRUE(stack.Contains(p));
        EXPECT_EQ(stack.GetPtrSize(p), request.size);
        std::memset(p, 0x5A, request.size);
        blocks.push_back(p);
    }
    char* grown = static_cast<char*>(stack.Reallocate(blocks[0], 40, 1)); // not the top: moves
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 8, 0u);
    EXPECT_EQ(grown[2], 0x5A);
    blocks[0] = grown;
    for (char* p : blocks)
        stack.Deallocate(p);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

// The block's usable bytes end on a 16-byte step: a block that is not a
// multiple of 16 is filled up to its last whole step, and nothing handed out
// (not even a block of no bytes) starts at or beyond the end.
TEST(StackAllocator, TheLastBytesOfTheBlockAreHandedOutExactlyOnce)
{
    StackAllocator stack(1000, kMemTempOverflow, "STACK");
    char* first = static_cast<char*>(stack.Allocate(976, 16)); // 16 of header + 976 = 992
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1);
    void* beyond = stack.Allocate(1, 16);
    void* empty = stack.Allocate(0, 16);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1); // both went to the overflow label
    EXPECT_TRUE(stack.Contains(beyond));
    EXPECT_TRUE(stack.Contains(empty));
    stack.Deallocate(empty);
    stack.Deallocate(beyond);
    EXPECT_EQ(stack.GetOverflowBytesLive(), 0u);
    stack.Deallocate(first);
    EXPECT_TRUE(stack.IsEmpty());

    // The top grows in place as far as the last whole step and no further.
    char* top = static_cast<char*>(stack.Allocate(10, 16));
    EXPECT_EQ(top, first);
    EXPECT_EQ(stack.Reallocate(top, 960, 16), top);
    void* after = stack.Allocate(0, 16); // 16 bytes are left: too few for a header and a byte
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1);
    stack.Deallocate(after);
    char* moved = static_cast<char*>(stack.Reallocate(top, 990, 16));
    EXPECT_NE(moved, top);
    stack.Deallocate(moved);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST(StackAllocator, OverflowGoesToTheOverflowLabelAndIsFreedThroughTheStack)
{
    StackAllocator stack(4096, kMemTempOverflow, "STACK");
    void* big = stack.Allocate(10000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(GetMemoryManager().FindOwningAllocator(big), GetMemoryManager().GetAllocator(kMemTempOverflow));
    EXPECT_EQ(stack.GetOverflowBytesLive(), 10000u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0); // the stack's own statistics do not change
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_TRUE(stack.TryDeallocate(big));
    EXPECT_EQ(stack.GetOverflowBytesLive(), 0u);
    EXPECT_EQ(stack.GetOverflowPeak(), 10000u);
    // Quiet frame: the block becomes the first size in the growth sequence
    // that holds the old block plus the overflow peak.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 16384u);
    EXPECT_EQ(stack.GetOverflowPeak(), 0u);
}

TEST(StackAllocator, GrowthWaitsForAQuietFrame)
{
    StackAllocator stack(4096, kMemTempOverflow, "STACK");
    void* live = stack.Allocate(16, 16);
    void* big = stack.Allocate(8000, 16);
    stack.Deallocate(big);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 4096u); // something is still live in the block
    stack.Deallocate(live);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 16384u);
}

// Threads without a stack of their own point at this one: its bump must fail
// for every request (also the largest alignment and a request of no bytes),
// and it must own nothing, so that every such request and free takes the
// memory manager's routine.
TEST(StackAllocator, TheStackWithoutABlockRefusesEveryBumpAndOwnsNothing)
{
    StackAllocator* none = StackAllocator::WithoutBlock();
    ASSERT_NE(none, nullptr);
    const struct
    {
        size_t size;
        int align;
    } requests[] = {{0, 16}, {1, 16}, {16, 16}, {4096, 16}, {1, 64}, {100, 4096}, {size_t(1) << 40, 16}};
    for (const auto& request : requests)
    {
        EXPECT_EQ(none->AllocateInBlock(request.size, request.align), nullptr) << request.size;
        EXPECT_EQ(none->AllocateInBlockAligned16(request.size), nullptr) << request.size;
    }
    char local = 0;
    for (void* ptr : {static_cast<void*>(nullptr), static_cast<void*>(&local), static_cast<void*>(none)})
        EXPECT_FALSE(none->DeallocateInBlock(ptr));
    EXPECT_TRUE(none->IsEmpty());
    EXPECT_EQ(none->GetNumberOfAllocations(), 0);
    EXPECT_EQ(none->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(none->GetBlockSize(), 0u);
    // Nothing ever points the memory manager at it as a thread's own stack.
    EXPECT_NE(GetMemoryManager().GetThreadStackAllocator(), none);
}

TEST(TLSAllocator, OnlyOneInstanceIsAllowed)
{
    ReportCapture capture;
    TLSAllocator<StackAllocator> second("SECOND");
    EXPECT_EQ(capture.CountContaining(
                  "Only one instance of the TLS allocator is allowed because of TLS implementation"),
              1);
    EXPECT_FALSE(second.IsActive() && second.GetCurrentAllocator() == nullptr);
}

TEST(ThreadsafeLinearAllocator, BlocksFillAreReusedAndOverflowWhenAllAreBusy)
{
    ThreadsafeLinearAllocator linear(4096, 2, "LINEAR");
    EXPECT_EQ(linear.GetBlockCount(), 1);
    std::vector<void*> first;
    while (linear.GetBlockCount() == 1)
        first.push_back(linear.Allocate(500, 16));
    void* inSecond = first.back();
    first.pop_back();
    EXPECT_EQ(linear.GetCurrentBlock(), 1);
    // Fill the second block: with both busy, requests overflow to label 3.
    std::vector<void*> second{inSecond};
    while (linear.GetCurrentBlock() == 1)
        second.push_back(linear.Allocate(500, 16));
    void* overflow = second.back();
    second.pop_back();
    EXPECT_EQ(linear.GetCurrentBlock(), -1);
    EXPECT_EQ(linear.GetOverflowCount(), 1);
    EXPECT_TRUE(linear.Contains(overflow));
    EXPECT_FALSE(linear.Contains(static_cast<char*>(overflow) + 16));
    linear.Deallocate(overflow);
    EXPECT_FALSE(linear.Contains(overflow));
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    // Emptying the first block while none is current makes it current again.
    for (void* p : first)
        linear.Deallocate(p);
    EXPECT_EQ(linear.GetCurrentBlock(), 0);
    void* again = linear.Allocate(500, 16);
    EXPECT_EQ(again, first.front());
    linear.Deallocate(again);
    for (void* p : second)
        linear.Deallocate(p);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(linear.GetReservedMemorySize(), 2u * 4096);
}

TEST(ThreadsafeLinearAllocator, DoubleFreeAndLeaksAreReported)
{
    ReportCapture capture;
    ThreadsafeLinearAllocator linear(4096, 2, "LINEAR");
    void* p = linear.Allocate(32, 16);
    void* q = linear.Allocate(32, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    EXPECT_EQ(linear.GetPtrSize(q), 32u);
    EXPECT_EQ(linear.GetFrameCount(0), 2);
    linear.Deallocate(p);
    linear.Deallocate(p);
    EXPECT_EQ(capture.CountContaining(
                  "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"),
              1);
    linear.FrameMaintenance(true);
    EXPECT_EQ(capture.CountContaining(
                  "There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
                  "performance"),
              1);
    EXPECT_EQ(linear.GetFrameIndex(), 1);
    linear.Deallocate(q);
    linear.FrameMaintenance(true);
    EXPECT_EQ(capture.CountContaining("There are remaining Allocations"), 1);
}

// A size whose room for the header wraps past the largest size has no block
// to fit in: it fails rather than taking the short block the wrapped sum asks.
TEST(ThreadsafeLinearAllocator, SizesWhoseRoomWrapsFail)
{
    ThreadsafeLinearAllocator linear(4096, 2, "LINEAR");
    for (size_t size : {SIZE_MAX, SIZE_MAX - 15, SIZE_MAX - 40})
        for (int align : {16, 64})
            EXPECT_EQ(linear.Allocate(size, align), nullptr) << size << " aligned " << align;
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    EXPECT_EQ(linear.GetFrameCount(0), 0);
}

TEST(ThreadsafeLinearAllocator, ManyThreadsGetDisjointAlignedBlocks)
{
    ThreadsafeLinearAllocator linear(16 * 1024, 8, "LINEAR");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<unsigned char*> mine;
                for (int round = 0; round < 2000; ++round)
                {
                    size_t size = size_t(16 + (round * 7 + t) % 300);
                    int align = 16 << (round % 3);
                    auto* p = static_cast<unsigned char*>(linear.Allocate(size, align));
                    if (p == nullptr || reinterpret_cast<uintptr_t>(p) % uintptr_t(align) != 0)
                        failures.fetch_add(1);
                    std::memset(p, t, size);
                    mine.push_back(p);
                    if (mine.size() > 20)
                    {
                        for (unsigned char* old : mine)
                        {
                            size_t oldSize = linear.GetPtrSize(old);
                            for (size_t i = 0; i < oldSize; ++i)
                                if (old[i] != t)
                                {
                                    failures.fetch_add(1);
                                    break;
                                }
                            linear.Deallocate(old);
                        }
                        mine.clear();
                    }
                }
                for (unsigned char* old : mine)
                    linear.Deallocate(old);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
}

// With pieces on, each thread bumps inside its own reservation; blocks freed
// on another thread, pieces given back at thread exit and statistics read
// meanwhile must leave the block exactly empty.
TEST(ThreadsafeLinearAllocator, ThreadPiecesAreFreedAnywhereAndGivenBackAtThreadExit)
{
    ReportCapture capture;
    ThreadsafeLinearAllocator linear(64 * 1024, 4, "LINEAR");
    linear.EnableThreadPieces();
    constexpr int kCount = 200;
    std::vector<void*> handed(kCount);
    std::thread producer(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                handed[size_t(i)] = linear.Allocate(size_t(16 + i % 100), 16);
                std::memset(handed[size_t(i)], 0x11, size_t(16 + i % 100));
            }
        });
    std::atomic<bool> done{false};
    std::thread reader(
        [&]
        {
            while (!done.load())
                (void)(linear.GetAllocatedMemorySize() + size_t(linear.GetFrameCount(0)));
        });
    producer.join(); // its piece goes back with the thread
    std::thread consumer(
        [&]
        {
            for (void* p : handed)
                linear.Deallocate(p);
        });
    consumer.join();
    done.store(true);
    reader.join();
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(linear.GetFrameCount(0), 0);
    linear.FrameMaintenance(true);
    EXPECT_EQ(capture.CountContaining("There are remaining Allocations"), 0);
    EXPECT_EQ(capture.CountContaining("Invalid memory pointer"), 0);
}

// Blocks freed by the thread that made them return to its piece, which starts
// over once all are back: a thread repeating batches never needs a new block.
TEST(ThreadsafeLinearAllocator, AThreadReusesItsOwnPiece)
{
    ThreadsafeLinearAllocator linear(64 * 1024, 4, "LINEAR");
    linear.EnableThreadPieces();
    void* firstOfEachBatch[2] = {};
    std::thread worker(
        [&]
        {
            void* blocks[64];
            for (int round = 0; round < 1000; ++round)
            {
                for (int i = 0; i < 64; ++i)
                    blocks[i] = linear.Allocate(size_t(16 + (i * 37) % 241), 16);
                firstOfEachBatch[round == 0 ? 0 : 1] = blocks[0];
                for (int i = 63; i >= 0; --i)
                    linear.Deallocate(blocks[i]);
            }
            EXPECT_GT(linear.GetAllocatedMemorySize(), 0u); // the piece is still held
        });
    worker.join();
    EXPECT_EQ(firstOfEachBatch[0], firstOfEachBatch[1]);
    EXPECT_EQ(linear.GetBlockCount(), 1);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(linear.GetFrameCount(0), 0);
}

// Many threads, each with a piece, fill blocks, free each other's blocks and
// leave; the blocks are then all empty and reusable.
TEST(ThreadsafeLinearAllocator, PiecesOfManyThreadsShareTheBlocks)
{
    ThreadsafeLinearAllocator linear(64 * 1024, 8, "LINEAR");
    linear.EnableThreadPieces();
    constexpr int kThreads = 8;
    std::vector<std::vector<unsigned char*>> made(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 300; ++i)
                {
                    size_t size = size_t(16 + (i * 13 + t) % 400);
                    auto* p = static_cast<unsigned char*>(linear.Allocate(size, 16 << (i % 3)));
                    if (p == nullptr || reinterpret_cast<uintptr_t>(p) % uintptr_t(16 << (i % 3)) != 0)
                    {
                        failures.fetch_add(1);
                        continue;
                    }
                    std::memset(p, t, size);
                    made[size_t(t)].push_back(p);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Each frees the blocks of the next thread.
                int owner = (t + 1) % kThreads;
                for (unsigned char* p : made[size_t(owner)])
                {
                    for (size_t i = 0, n = linear.GetPtrSize(p); i < n; ++i)
                        if (p[i] != owner)
                        {
                            failures.fetch_add(1);
                            break;
                        }
                    linear.Deallocate(p);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(linear.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(linear.GetOverflowCount(), 0);
}
