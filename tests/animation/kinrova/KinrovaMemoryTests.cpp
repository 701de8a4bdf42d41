// The runtime's allocators and self-relative pointers: a pointer at its own
// field is null, and a block copied elsewhere reads the same.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"

namespace KinrovaMemoryTests
{
namespace
{
using kinrova::BlobArray;
using kinrova::OffsetPtr;

// A record with a plain field, a counted array and a single pointer. The copy test places it at
// the start of a block with its data from byte 48 on, so it may not grow past 48 bytes.
struct Record
{
    uint32_t flags;
    BlobArray<float> values;
    OffsetPtr<uint32_t> single;
};

TEST(KinrovaMemory, AnOffsetOfZeroIsNullAndAPointerCannotNameItsOwnField)
{
    OffsetPtr<int> pointer;
    EXPECT_TRUE(pointer.IsNull());
    EXPECT_EQ(pointer.Get(), nullptr);
    int target = 7;
    pointer = &target;
    EXPECT_EQ(pointer.Get(), &target);
    EXPECT_EQ(*pointer, 7);
    // The field stores the distance from its own address to the target. Pointing it at itself
    // gives a distance of 0, which is the value that means null.
    pointer.Set(reinterpret_cast<int*>(&pointer));
    EXPECT_EQ(pointer.GetOffset(), 0);
    EXPECT_EQ(pointer.Get(), nullptr) << "a field that points at itself reads null";
    pointer = nullptr;
    EXPECT_TRUE(pointer.IsNull());
}

TEST(KinrovaMemory, ABlockCopiedElsewhereReadsTheSameValues)
{
    // One block: the record, then its array and its single value.
    alignas(16) unsigned char block[128] = {};
    auto* record = new (block) Record{};
    // Three floats fill bytes 48 to 59, and the single value follows at 64.
    auto* values = reinterpret_cast<float*>(block + 48);
    auto* single = reinterpret_cast<uint32_t*>(block + 64);
    for (int i = 0; i < 3; ++i)
        values[i] = 0.5f * float(i + 1);
    *single = 42;
    record->flags = 9;
    record->values.count = 3;
    // Assigned while the record is already in the block, because the stored distance is measured
    // from where the field lies at that moment.
    record->values.data = values;
    record->single = single;

    alignas(16) unsigned char moved[128];
    std::memcpy(moved, block, sizeof(block));
    std::memset(block, 0xAB, sizeof(block));
    const auto* copy = reinterpret_cast<const Record*>(moved);
    EXPECT_EQ(copy->flags, 9u);
    ASSERT_EQ(copy->values.count, 3u);
    // The distance is unchanged by the copy, so the array is found at byte 48 of the new block.
    EXPECT_EQ(copy->values.begin(), reinterpret_cast<const float*>(moved + 48));
    EXPECT_EQ(copy->values[2], 1.5f);
    EXPECT_EQ(*copy->single, 42u);
}

TEST(KinrovaMemory, TheLabelAllocatorGivesAlignedZeroedArrays)
{
    kinrova::memory::KinrovaAllocator allocator(kMemAudio);
    EXPECT_EQ(allocator.GetLabel(), kMemAudio);
    // 33 floats are 132 bytes, not a multiple of the alignment, and all of them must read 0.
    float* floats = allocator.AllocateArray<float>(33, 16);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(floats) % 16, 0u);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(floats[i], 0.0f);
    EXPECT_EQ(allocator.AllocateArray<float>(0), nullptr);
    allocator.DeallocateArray(floats);
    // An empty array is null, so giving back null has to be accepted too.
    allocator.DeallocateArray<float>(nullptr);
}
} // namespace
} // namespace KinrovaMemoryTests
