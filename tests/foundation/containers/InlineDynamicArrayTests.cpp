/*
 * Checks that inline_dynamic_array keeps a fixed number of elements inside the object and goes to
 * the heap beyond it, and that a plain dynamic_array can grow inside a borrowed buffer. Data
 * pointers and is_inline tell which storage is in use. The inline tests also compare the live
 * block count of the kMemBaseObject allocator with its starting value, which catches leaks as well
 * as allocations made too early.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/containers/inline_dynamic_array.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace InlineDynamicArrayTests
{
namespace
{
int LiveBlocks()
{
    return GetMemoryManager().GetAllocator(kMemBaseObject)->GetNumberOfAllocations();
}

using SmallList = inline_dynamic_array<uint16_t, 4>;

SmallList Filled(uint16_t count)
{
    SmallList list(kMemBaseObject);
    for (uint16_t i = 0; i < count; ++i)
        list.push_back(uint16_t(100 + i));
    return list;
}
} // namespace

TEST(InlineDynamicArray, StaysInsideUpToItsRoomThenMovesOutAndBack)
{
    int before = LiveBlocks();
    {
        SmallList list(kMemBaseObject);
        EXPECT_TRUE(list.is_inline());
        EXPECT_EQ(list.capacity(), 4u);
        for (uint16_t i = 0; i < 4; ++i)
            list.push_back(i);
        // Drops the 3, so that the next line writes 7 in its place without leaving the inner room.
        list.resize_uninitialized(3);
        list.resize_initialized(4, 7);
        EXPECT_TRUE(list.is_inline());
        EXPECT_EQ(LiveBlocks(), before);
        EXPECT_EQ(list[3], 7);

        list.push_back(9);
        EXPECT_FALSE(list.is_inline());
        EXPECT_TRUE(list.owns_data());
        EXPECT_EQ(LiveBlocks(), before + 1); // under the array's label
        const uint16_t expected[] = {0, 1, 2, 7, 9};
        ASSERT_EQ(list.size(), 5u);
        for (uint64_t i = 0; i < 5; ++i)
            EXPECT_EQ(list[i], expected[i]);

        list.clear_dealloc();
        EXPECT_EQ(LiveBlocks(), before);
        EXPECT_TRUE(list.is_inline());
        EXPECT_EQ(list.capacity(), 4u);
        list.push_back(5);
        EXPECT_EQ(LiveBlocks(), before);
        // Leaves the list on the heap, so the destructor has a block to free before the final
        // count.
        list.resize_initialized(6, 1);
    }
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(InlineDynamicArray, CopiesAndMovesNeverShareTheRoomInside)
{
    int before = LiveBlocks();
    // Empty, partly full, exactly full, and two past the room of 4, which lives on the heap.
    for (uint16_t count : {uint16_t(0), uint16_t(3), uint16_t(4), uint16_t(6)})
    {
        SmallList source = Filled(count);
        SmallList copy(source);
        EXPECT_EQ(copy.is_inline(), count <= 4) << count;
        EXPECT_NE(copy.data(), source.data()) << count;

        // Taken before the move, because source is back on its inner room afterwards.
        const uint16_t* heapStorage = source.owns_data() ? source.data() : nullptr;
        SmallList moved(std::move(source));
        EXPECT_TRUE(source.empty());
        EXPECT_TRUE(source.is_inline());
        if (heapStorage != nullptr)
        {
            EXPECT_EQ(moved.data(), heapStorage) << "storage of its own changes hands";
        }
        else
            EXPECT_TRUE(moved.is_inline());

        SmallList assigned(kMemBaseObject);
        assigned.push_back(1);
        // The target already holds an element, which must not survive the move.
        assigned = std::move(moved);
        const SmallList& self = assigned;
        assigned = self; // self-assignment keeps it
        dynamic_array<uint16_t> plain(kMemBaseObject);
        plain.push_back(42);
        SmallList fromPlain(kMemBaseObject);
        // The plain array holds one element, which fits, so it is copied into the room inside.
        fromPlain = plain;
        EXPECT_TRUE(fromPlain.is_inline());
        EXPECT_EQ(fromPlain[0], 42);

        ASSERT_EQ(assigned.size(), count);
        ASSERT_EQ(copy.size(), count);
        for (uint16_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(assigned[i], 100 + i);
            EXPECT_EQ(copy[i], 100 + i);
        }
    }
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(DynamicArray, ExternalStorageWithRoomGrowsInPlaceUpToIt)
{
    int room[6] = {1, 2, 0, 0, 0, 0};
    dynamic_array<int> array(kMemBaseObject);
    // Two elements are in use and 6 is the room: the next push writes room[2], and the seventh
    // element moves the array to a block of its own.
    array.assign_external(room, room + 2, 6);
    EXPECT_EQ(array.capacity(), 6u);
    array.push_back(3);
    array.resize_initialized(6, 8);
    EXPECT_EQ(array.data(), room);
    EXPECT_EQ(room[2], 3);
    EXPECT_EQ(room[5], 8);
    array.push_back(4);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array[6], 4);
    EXPECT_EQ(array[0], 1);
}
} // namespace InlineDynamicArrayTests
