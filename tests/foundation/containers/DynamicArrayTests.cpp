/*
 * Checks when dynamic_array allocates, how far it grows and whose memory it frees. The tests read
 * this from capacities and from the live block count of the allocator behind the array's label,
 * taken before and after an inner scope so that the destructor is counted too. EngineString is
 * measured the same way, by allocated bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/MemoryManager.h"

TEST(DynamicArray, EmplaceBackDoublesFromOne)
{
    dynamic_array<int> array(kMemDefault);
    const uint64_t capacities[] = {1, 2, 4, 4, 8};
    // The third element grows the capacity from 2 to 4, the fourth fits, and the fifth doubles it
    // to 8.
    for (uint64_t expected : capacities)
    {
        array.emplace_back(int(array.size()));
        EXPECT_EQ(array.capacity(), expected);
    }
    EXPECT_EQ(array[4], 4);
}

TEST(DynamicArray, ExternalStorageIsCopiedBeforeGrowthAndNeverFreed)
{
    int external[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemBaseObject);
    int liveBefore = heap->GetNumberOfAllocations();
    {
        dynamic_array<int> array(kMemBaseObject);
        array.assign_external(external, external + 10);
        EXPECT_FALSE(array.owns_data());
        array.reserve(10); // the capacity holds it: nothing happens
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(array.data(), external);
        // One element past the borrowed capacity forces a block of the array's own, and the ten
        // values must be copied into it.
        array.reserve(11);
        EXPECT_TRUE(array.owns_data());
        EXPECT_EQ(array.capacity(), 11u);
        EXPECT_NE(array.data(), external);
        EXPECT_EQ(array[9], 9);
        EXPECT_EQ(heap->GetNumberOfAllocations(), liveBefore + 1); // under the array's label
    }
    EXPECT_EQ(heap->GetNumberOfAllocations(), liveBefore);
    {
        dynamic_array<int> borrowed(kMemBaseObject);
        borrowed.assign_external(external, external + 10);
        borrowed[0] = 42; // written in place
    }
    EXPECT_EQ(external[0], 42);
    EXPECT_EQ(heap->GetNumberOfAllocations(), liveBefore);
}

TEST(DynamicArray, InsertAssignAndResizeFollowTheirGrowthRules)
{
    dynamic_array<int> array(kMemDefault);
    const int values[] = {1, 2, 3};
    // Twice a capacity of 0 is below the three needed, so the new size wins.
    array.insert(array.begin(), values, values + 3);
    EXPECT_EQ(array.capacity(), 3u);
    array.insert(array.begin() + 1, values, values + 1); // twice the capacity beats the new size
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(array[1], 1);
    EXPECT_EQ(array[2], 2);
    array.resize_initialized(20, 7, true); // twice is 12, below 20
    EXPECT_EQ(array.capacity(), 20u);
    array.resize_initialized(30, 7, true);
    EXPECT_EQ(array.capacity(), 40u);
    // With false as the last argument the size is taken exactly: 50, where doubling would give 80.
    array.resize_initialized(50, 7, false);
    EXPECT_EQ(array.capacity(), 50u);
    dynamic_array<int> other(kMemDefault);
    other.assign(values, values + 3);
    EXPECT_EQ(other.capacity(), 3u);
    dynamic_array<int> empty(kMemDefault);
    empty.insert(empty.begin(), values, values); // nothing to insert into nothing
    EXPECT_TRUE(empty.empty());
}

TEST(EngineString, StorageComesFromTheStringLabel)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemString);
    size_t before = heap->GetAllocatedMemorySize();
    {
        // At 100 characters the text needs heap storage, so the label's byte count has to rise.
        EngineString text(100, 'x');
        EXPECT_GT(heap->GetAllocatedMemorySize(), before);
        EXPECT_EQ(GetMemoryManager().FindOwningAllocator(text.data()), heap);
    }
    EXPECT_EQ(heap->GetAllocatedMemorySize(), before);
}
