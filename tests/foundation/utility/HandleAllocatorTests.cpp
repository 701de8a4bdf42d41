/*
 * Checks that handles pair an index with a generation, so that a stale handle is refused after its
 * index is reused. Freed indices form a last-in, first-out list, and new entries are added when it
 * is empty. The tests follow exact handle values through freeing, wrapping, clearing and
 * exhaustion, and count the reports made for refused calls.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/utility/HandleAllocator.h"
#include "tests/support/ReportCapture.h"

namespace
{
// The index fills the low 24 bits and the generation the high 8: Handle(2, 2) is 0x02000002. The
// index must stay below 1 << 24 or it would spill into the generation.
constexpr uint32_t Handle(uint32_t index, uint32_t generation)
{
    return index | generation << 24;
}
} // namespace

TEST(HandleAllocator, HandsOutIndicesWithGenerations)
{
    HandleAllocator allocator(kMemDefault);
    EXPECT_FALSE(allocator.IsValid(0));
    uint32_t a = allocator.Allocate();
    uint32_t b = allocator.Allocate();
    uint32_t c = allocator.Allocate();
    EXPECT_EQ(a, Handle(1, 1));
    EXPECT_EQ(b, Handle(2, 1));
    EXPECT_EQ(c, Handle(3, 1));
    EXPECT_TRUE(allocator.IsValid(b));

    allocator.Free(b);
    EXPECT_FALSE(allocator.IsValid(b));
    uint32_t again = allocator.Allocate();
    EXPECT_EQ(again, Handle(2, 2));
    // Index 2 is live again, but b carries generation 1 and the entry is now at 2.
    EXPECT_FALSE(allocator.IsValid(b));
    EXPECT_TRUE(allocator.IsValid(again));
    EXPECT_FALSE(allocator.IsValid(0));
    EXPECT_FALSE(allocator.IsValid(Handle(9, 1))); // beyond the entries

    // Freed indices come back last-freed first.
    allocator.FreeIndex(1);
    allocator.Free(c);
    EXPECT_EQ(allocator.AllocateIndex(), 3u);
    EXPECT_EQ(allocator.AllocateIndex(), 1u);
    // Both freed indices are used up, so a new entry is added and starts at generation 1.
    EXPECT_EQ(allocator.Allocate(), Handle(4, 1));
}

TEST(HandleAllocator, GenerationWrapsAfter256Cycles)
{
    HandleAllocator allocator(kMemDefault);
    uint32_t first = allocator.Allocate();
    uint32_t handle = first;
    for (int i = 0; i < 256; ++i)
    {
        allocator.Free(handle);
        handle = allocator.Allocate();
        EXPECT_EQ(handle & 0xFFFFFF, 1u);
    }
    // The generation runs 1, 2, ... 255, 0, 1, so after 256 reuses the very first handle is valid
    // again. Stale handles are told apart only within that span.
    EXPECT_EQ(handle, first);
    // Index 1 and the reserved entry 0: reuse did not grow the table.
    EXPECT_EQ(allocator.GetEntryCount(), 2u);
}

TEST(HandleAllocator, FreeAllLeavesTheHighestIndexAtTheHead)
{
    HandleAllocator allocator(kMemDefault);
    for (int i = 0; i < 3; ++i)
        allocator.Allocate();
    allocator.FreeAll();
    EXPECT_EQ(allocator.Allocate(), Handle(3, 2));
    EXPECT_EQ(allocator.Allocate(), Handle(2, 2));
    EXPECT_EQ(allocator.Allocate(), Handle(1, 2));
    EXPECT_EQ(allocator.Allocate(), Handle(4, 1));

    // Free entries in between stay free.
    allocator.Free(Handle(2, 2));
    // Entries 1, 3 and 4 are freed and advance one generation. Entry 2 was free already, so it
    // stays at generation 3 and comes out last, behind the newly freed ones.
    allocator.FreeAll();
    EXPECT_EQ(allocator.Allocate(), Handle(4, 2));
    EXPECT_EQ(allocator.Allocate(), Handle(3, 3));
    EXPECT_EQ(allocator.Allocate(), Handle(1, 3));
    EXPECT_EQ(allocator.Allocate(), Handle(2, 3));
}

TEST(HandleAllocator, RefusesToFreeWhatIsNotLive)
{
    ReportCapture log;
    HandleAllocator allocator(kMemDefault);
    uint32_t a = allocator.Allocate();
    uint32_t b = allocator.Allocate();
    allocator.Free(a);
    // A second free would put index 1 on the free list twice and hand it to two users.
    allocator.Free(a);
    allocator.FreeIndex(0);
    allocator.FreeIndex(77);
    allocator.Free(0);
    // One report each for the second free of a, index 0, index 77 and handle 0.
    EXPECT_EQ(log.CountContaining("HandleAllocator"), 4);
    uint32_t c = allocator.Allocate();
    uint32_t d = allocator.Allocate();
    // c takes index 1 back and d gets a new entry; a doubled free list would give both index 1.
    EXPECT_NE(c & 0xFFFFFF, d & 0xFFFFFF);
    EXPECT_TRUE(allocator.IsValid(b));
}

TEST(HandleAllocator, InitStartsOver)
{
    HandleAllocator allocator(kMemDefault);
    allocator.Allocate();
    allocator.Allocate();
    allocator.Init(kMemDefault);
    EXPECT_EQ(allocator.GetEntryCount(), 1u);
    // Generations restart too, so this equals the first handle given out before Init; handles from
    // before must be dropped.
    EXPECT_EQ(allocator.Allocate(), Handle(1, 1));
}

TEST(HandleAllocator, ReportsExhaustionInsteadOfReusingIndexZero)
{
    ReportCapture log;
    HandleAllocator allocator(kMemDefault);
    // One assertion over the whole fill: one an index cost more than the
    // allocation it checked.
    uint32_t outOfTurn = 0, given = 0;
    // Without frees the indices come in rising order from 1, which leaves 0 free to mean that
    // nothing was out of turn.
    for (uint32_t i = 1; i <= HandleAllocator::kMaxLiveIndices && outOfTurn == 0; ++i)
    {
        if (const uint32_t index = allocator.AllocateIndex(); index != i)
        {
            outOfTurn = i;
            given = index;
        }
    }
    ASSERT_EQ(outOfTurn, 0u) << "index " << given << " handed out in place of " << outOfTurn;
    // Returns 0, which is no valid handle, and reports each failed call.
    EXPECT_EQ(allocator.Allocate(), 0u);
    EXPECT_EQ(allocator.Allocate(), 0u);
    EXPECT_EQ(log.CountContaining("HandleAllocator"), 2);
    EXPECT_FALSE(allocator.IsValid(0));

    // A freed index is usable again, and afterwards the allocator is full again.
    allocator.FreeIndex(5);
    EXPECT_EQ(allocator.Allocate(), Handle(5, 2));
    EXPECT_EQ(allocator.Allocate(), 0u);
    // The highest index must be reusable as well, which checks the upper bound of FreeIndex.
    allocator.FreeIndex(HandleAllocator::kMaxLiveIndices);
    EXPECT_EQ(allocator.AllocateIndex(), HandleAllocator::kMaxLiveIndices);
    EXPECT_EQ(allocator.Allocate(), 0u);
}
