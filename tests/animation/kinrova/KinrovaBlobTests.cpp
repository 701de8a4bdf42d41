// Writing runtime records as one relocatable block: the block reads the same
// wherever it is copied, the size pass measures it, and it can be placed back
// into the memory a record occupies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/animation/kinrova/memory/BlobTransfer.h"
#include "runtime/animation/kinrova/memory/InPlaceAllocator.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/animation/kinrova/values/ValueArray.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace KinrovaBlobTests
{
namespace
{
using namespace kinrova;
using kinrova::memory::BlobWriteOptions;
using kinrova::memory::InPlaceAllocator;

TEST(KinrovaInPlaceAllocator, AlignsInsideTheBlockAndRefusesWhatPassesItsEnd)
{
    alignas(16) unsigned char storage[128];
    // The block starts off a 16-byte boundary, so an allocator that aligned the offset within the
    // block and not the address would return the wrong place.
    unsigned char* block = storage + 8; // 8 mod 16
    InPlaceAllocator allocator(block, 64);
    // Eight bytes of padding reach the boundary and 40 bytes follow, so 48 of the 64 bytes are now
    // used.
    EXPECT_EQ(allocator.Allocate(40, 16), block + 8);
    const uint8_t* before = allocator.GetCurrent();
    EXPECT_EQ(allocator.Allocate(24, 4), nullptr) << "48 + 24 passes the 64-byte block";
    EXPECT_EQ(allocator.GetCurrent(), before) << "a refused request changes nothing";
    // 48 + 16 is exactly 64, which shows that the refused request took nothing and that the last
    // byte can be used.
    EXPECT_EQ(allocator.Allocate(16, 1), block + 48);
    EXPECT_EQ(allocator.Allocate(0, 8), block + 64) << "an empty request at the very end still fits";
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
}

TEST(KinrovaInPlaceAllocator, EachAlignmentRoundsUpFromTheCurrentPosition)
{
    alignas(16) unsigned char storage[64];
    const size_t alignments[] = {1, 4, 8, 16};
    for (size_t alignment : alignments)
    {
        // A new allocator for each alignment, so that every round starts from offset 3 after the
        // first request.
        InPlaceAllocator allocator(storage, sizeof(storage));
        ASSERT_EQ(allocator.Allocate(3, 1), storage);
        auto* result = static_cast<unsigned char*>(allocator.Allocate(4, alignment));
        ASSERT_NE(result, nullptr);
        // Rounds 3 up to the next multiple of the alignment: 3 stays 3 for an alignment of 1, and
        // becomes 4, 8 and 16 for the others. The storage itself is 16-byte aligned, so offsets
        // and addresses round alike.
        EXPECT_EQ(size_t(result - storage), (3 + alignment - 1) / alignment * alignment) << alignment;
    }
}

// A value array with every kind filled with distinct values.
struct FilledValues
{
    // Declared first, so it exists before the constructor body allocates from it and is destroyed
    // after the destructor has given both records back.
    CountingAllocator allocator;
    ValueArrayConstant* constant;
    ValueArray* values;

    FilledValues()
    {
        // Two floats and one value of each other kind, so that at least one array is longer than
        // one element.
        constant = animation_test::MakeValueConstant(allocator, {{1, kFloatType},
                                                                 {2, kIntType},
                                                                 {3, kBoolType},
                                                                 {4, kPositionType},
                                                                 {5, kQuaternionType},
                                                                 {6, kScaleType},
                                                                 {7, kFloatType},
                                                                 {8, kTriggerType}});
        // The constant decides how many values of each kind there are, so it has to exist before
        // the array is built from it.
        values = CreateValueArray(*constant, allocator);
        values->m_FloatValues[0] = 1.5f;
        values->m_FloatValues[1] = -2.25f;
        values->m_IntValues[0] = 77;
        values->m_BoolValues[0] = true;
        // The second bool slot belongs to the trigger, which is stored among the bools; the
        // constant lists only one value of the bool type itself.
        values->m_BoolValues[1] = false;
        values->m_PositionValues[0] = math::float4{1, 2, 3, 0};
        values->m_QuaternionValues[0] = math::float4{0, 0.6f, 0, 0.8f};
        values->m_ScaleValues[0] = math::float4{2, 2, 3, 1};
    }
    ~FilledValues()
    {
        // Released in the reverse order of creation, the values before the constant they were made
        // from.
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
};

// Compares every count before any element. A failed ASSERT leaves this helper at once, so the
// loops cannot run past the end of a shorter b, but the calling test goes on.
void ExpectSameValues(const ValueArray& a, const ValueArray& b)
{
    ASSERT_EQ(a.m_FloatCount, b.m_FloatCount);
    ASSERT_EQ(a.m_IntCount, b.m_IntCount);
    ASSERT_EQ(a.m_BoolCount, b.m_BoolCount);
    ASSERT_EQ(a.m_PositionCount, b.m_PositionCount);
    ASSERT_EQ(a.m_QuaternionCount, b.m_QuaternionCount);
    ASSERT_EQ(a.m_ScaleCount, b.m_ScaleCount);
    for (uint32_t i = 0; i < a.m_FloatCount; ++i)
        EXPECT_EQ(a.m_FloatValues[i], b.m_FloatValues[i]);
    for (uint32_t i = 0; i < a.m_IntCount; ++i)
        EXPECT_EQ(a.m_IntValues[i], b.m_IntValues[i]);
    for (uint32_t i = 0; i < a.m_BoolCount; ++i)
        EXPECT_EQ(a.m_BoolValues[i], b.m_BoolValues[i]);
    // Compares all 16 bytes, the w lane included, so the values must match bit for bit and not
    // just in x, y and z.
    for (uint32_t i = 0; i < a.m_PositionCount; ++i)
        EXPECT_EQ(std::memcmp(&a.m_PositionValues[i], &b.m_PositionValues[i], 16), 0);
    for (uint32_t i = 0; i < a.m_QuaternionCount; ++i)
        EXPECT_EQ(std::memcmp(&a.m_QuaternionValues[i], &b.m_QuaternionValues[i], 16), 0);
    for (uint32_t i = 0; i < a.m_ScaleCount; ++i)
        EXPECT_EQ(std::memcmp(&a.m_ScaleValues[i], &b.m_ScaleValues[i], 16), 0);
}

TEST(KinrovaBlob, AWrittenValueArrayCopiedElsewhereReadsTheSameAndTheSizePassMeasuresIt)
{
    FilledValues filled;
    dynamic_array<uint8_t> bytes(kMemAnimation);
    memory::WriteBlob(*filled.values, bytes);
    // The size pass must agree with the real write to the byte, padding between arrays included,
    // because a caller may reserve memory from it.
    EXPECT_EQ(memory::MeasureBlob(*filled.values), bytes.size());

    // Another address, the first one then overwritten.
    std::vector<math::float4> moved((bytes.size() + 15) / 16);
    // The new home is a vector of float4, its length rounded up to whole 16-byte elements: 100
    // bytes would take (100 + 15) / 16 = 7 of them. It gives the copy a float4's alignment, which
    // a byte vector does not promise.
    std::memcpy(moved.data(), bytes.data(), bytes.size());
    // With the first block filled with 0xCD, any pointer that still led back into it would read
    // garbage and not pass by luck.
    std::memset(bytes.data(), 0xCD, bytes.size());
    const auto* copy = reinterpret_cast<const ValueArray*>(moved.data());
    ExpectSameValues(*filled.values, *copy);
    // The writer must align the position array relative to the start of the block, so that it is
    // aligned again wherever an aligned copy begins.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->m_PositionValues.Get()) % 16, 0u);
}

TEST(KinrovaBlob, NarrowOffsetsKeepTheirFieldsAtMultiplesOfEight)
{
    // A skeleton of two nodes: { count, pointer } pairs and one bare pointer.
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(2, 0, allocator);
    skeleton->nodes[1].parentIndex = 0;
    // Node 1 and id 1 get known values. Reading the second element checks the element size as well
    // as the offset.
    skeleton->ids[1] = 0xABCD;
    BlobWriteOptions narrow;
    narrow.targetPlatform = 9; // a target with 4-byte offsets
    dynamic_array<uint8_t> bytes(kMemAnimation);
    memory::WriteBlob(*skeleton, bytes, narrow);
    EXPECT_EQ(memory::MeasureBlob(*skeleton, narrow), bytes.size());

    int32_t nodesOffset, idsOffset;
    // The count is at byte 0, the nodes offset at 8 and the ids offset at 16, although each offset
    // fills only 4 bytes. The bytes are read with memcpy because a host with wider pointers cannot
    // view this block as a Skeleton.
    std::memcpy(&nodesOffset, bytes.data() + 8, 4);
    std::memcpy(&idsOffset, bytes.data() + 16, 4);
    uint32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2u);
    int32_t parent1, id1;
    // An offset counts from its own field, so the nodes begin at 8 + nodesOffset. The further 8
    // bytes step over node 0 to the parent index of node 1.
    std::memcpy(&parent1, bytes.data() + 8 + nodesOffset + 8, 4);
    // The ids are 4 bytes each, so one step of 4 from 16 + idsOffset reaches the second.
    std::memcpy(&id1, bytes.data() + 16 + idsOffset + 4, 4);
    EXPECT_EQ(parent1, 0);
    EXPECT_EQ(uint32_t(id1), 0xABCDu);
    DestroySkeleton(skeleton, allocator);
}

TEST(KinrovaBlob, SwappedWritesReverseEveryScalarAndOffset)
{
    FilledValues filled;
    dynamic_array<uint8_t> plain(kMemAnimation), swapped(kMemAnimation);
    memory::WriteBlob(*filled.values, plain);
    BlobWriteOptions swap;
    swap.swapBytes = true;
    memory::WriteBlob(*filled.values, swapped, swap);
    // Swapping may not move anything, or the positions below would no longer line up. The bool and
    // int pairs take 16 bytes each, which puts the float count at 32. On a little-endian host its
    // value 2 is written 02 00 00 00 plain and 00 00 00 02 swapped.
    ASSERT_EQ(plain.size(), swapped.size());
    // The float count (4 bytes at 32) and its offset (8 bytes at 40).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain[32 + i], swapped[32 + 3 - i]);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plain[40 + i], swapped[40 + 7 - i]);
}

TEST(KinrovaBlob, SharingDropsAnArrayEqualToAnEarlierOne)
{
    CountingAllocator allocator;
    // One position and one scale, each a single float4, leave exactly one pair of arrays that
    // could be shared.
    ValueArrayConstant* constant =
        animation_test::MakeValueConstant(allocator, {{1, kPositionType}, {2, kScaleType}});
    ValueArray* values = CreateValueArray(*constant, allocator);
    // Sharing compares bytes, so the w lane has to match too. The scale is not written here: the
    // test relies on CreateValueArray starting it at 1 in all four lanes.
    values->m_PositionValues[0] = math::float4{1, 1, 1, 1}; // equal to the scale
    dynamic_array<uint8_t> plain(kMemAnimation), shared(kMemAnimation);
    memory::WriteBlob(*values, plain);
    BlobWriteOptions share;
    share.shareIdenticalData = true;
    memory::WriteBlob(*values, shared, share);
    // The second array of 16 bytes is not written again, and nothing else in the block changes
    // size.
    EXPECT_EQ(shared.size() + 16, plain.size());
    const auto* copy = reinterpret_cast<const ValueArray*>(shared.data());
    // Both fields hold different offsets, since they sit at different places, yet lead to the same
    // address. Writing through one of them would therefore change the other as well.
    EXPECT_EQ(copy->m_ScaleValues.Get(), copy->m_PositionValues.Get());
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST(KinrovaBlob, FieldsAreNamedInTheirWrittenOrder)
{
    FilledValues filled;
    // Nested fields are joined with a slash, and an array names its element once as data however
    // many elements it has: the two bools give a single m_BoolValues/data.
    const std::vector<std::string> names = memory::BlobFieldNames().Collect(*filled.values);
    // This order is also the order of the bytes. The swap test's positions 32 and 40 hold only
    // while the bool and int pairs stay ahead of the floats.
    const std::vector<std::string> expected = {"m_BoolCount",
                                               "m_BoolValues",
                                               "m_BoolValues/data",
                                               "m_IntCount",
                                               "m_IntValues",
                                               "m_IntValues/data",
                                               "m_FloatCount",
                                               "m_FloatValues",
                                               "m_FloatValues/data",
                                               "m_PositionCount",
                                               "m_PositionValues",
                                               "m_PositionValues/data",
                                               "m_PositionValues/data/x",
                                               "m_PositionValues/data/y",
                                               "m_PositionValues/data/z",
                                               "m_PositionValues/data/w",
                                               "m_QuaternionCount",
                                               "m_QuaternionValues",
                                               "m_QuaternionValues/data",
                                               "m_QuaternionValues/data/x",
                                               "m_QuaternionValues/data/y",
                                               "m_QuaternionValues/data/z",
                                               "m_QuaternionValues/data/w",
                                               "m_ScaleCount",
                                               "m_ScaleValues",
                                               "m_ScaleValues/data",
                                               "m_ScaleValues/data/x",
                                               "m_ScaleValues/data/y",
                                               "m_ScaleValues/data/z",
                                               "m_ScaleValues/data/w"};
    EXPECT_EQ(names, expected);

    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(1, 0, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    // A pose nests one level deeper: each element is a transform, whose t, q and s are named
    // before their own four lanes.
    const std::vector<std::string> poseNames = memory::BlobFieldNames().Collect(*pose);
    const std::vector<std::string> expectedPose = {
        "m_Count",      "m_X",          "m_X/data",     "m_X/data/t",   "m_X/data/t/x", "m_X/data/t/y",
        "m_X/data/t/z", "m_X/data/t/w", "m_X/data/q",   "m_X/data/q/x", "m_X/data/q/y", "m_X/data/q/z",
        "m_X/data/q/w", "m_X/data/s",   "m_X/data/s/x", "m_X/data/s/y", "m_X/data/s/z", "m_X/data/s/w"};
    EXPECT_EQ(poseNames, expectedPose);
    DestroySkeletonPose(pose, allocator);
    DestroySkeleton(skeleton, allocator);
}

TEST(KinrovaBlob, ARecordIsPlacedBackInItsOwnBlockOnlyWhenItFits)
{
    FilledValues filled;
    dynamic_array<uint8_t> bytes(kMemAnimation);
    memory::WriteBlob(*filled.values, bytes);
    std::vector<math::float4> block((bytes.size() + 15) / 16);
    // The capacity is passed in bytes, and the rounding to whole float4 elements makes it at least
    // the size of the blob.
    void* placed = memory::PlaceBlobInPlace(bytes, block.data(), block.size() * 16);
    // The record has to start at the very address of the block, and the check comes before the
    // cast because a refusal returns null.
    ASSERT_EQ(placed, block.data());
    ExpectSameValues(*filled.values, *static_cast<const ValueArray*>(placed));

    // The six pairs of count and pointer alone take 96 bytes, so 32 bytes can never hold this
    // record. The nines show whether anything was written before the refusal.
    std::vector<math::float4> small(2, math::float4{9, 9, 9, 9});
    EXPECT_EQ(memory::PlaceBlobInPlace(bytes, small.data(), 32), nullptr);
    EXPECT_EQ(small[0][0], 9.0f) << "a block too small is left as it was";
}
} // namespace
} // namespace KinrovaBlobTests
