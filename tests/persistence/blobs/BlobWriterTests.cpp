#include <gtest/gtest.h>

#include <cstring>

#include "runtime/persistence/blobs/BlobWriter.h"

namespace
{
constexpr int32_t kRunningPlayer = -2;

int64_t OffsetAt(const dynamic_array<uint8_t>& bytes, uint64_t position, bool wide)
{
    if (wide)
    {
        int64_t value;
        std::memcpy(&value, bytes.data() + position, 8);
        return value;
    }
    int32_t value;
    std::memcpy(&value, bytes.data() + position, 4);
    return value;
}
} // namespace

TEST(BlobWriter, OffsetWidthFollowsTheTargetPlatform)
{
    struct Case
    {
        int32_t platform;
        bool wide;
    };
    const Case cases[] = {{kRunningPlayer, true},
                          {19, true},
                          {24, true},
                          {25, true},
                          {9, false},
                          {-3, false},
                          {0, false},
                          {26, false},
                          {-1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(BlobWriter::TargetUses64BitOffsets(c.platform), c.wide) << c.platform;

    dynamic_array<uint8_t> bytes(kMemSerialization);
    BlobWriter narrow(bytes, 0, 9);
    narrow.PushBlock(8, nullptr, 4);
    narrow.WriteOffsetPointer(true, nullptr, 4);
    EXPECT_EQ(narrow.Top().cursor, 4u);
}

TEST(BlobWriter, BlocksStartAlignedAndGrowTheArrayWithZeros)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_initialized(20, 0xAB);
    BlobWriter writer(bytes, 0, kRunningPlayer);
    EXPECT_TRUE(writer.IsBeginBlockPending());
    writer.PushBlock(12, nullptr, 16);
    EXPECT_FALSE(writer.IsBeginBlockPending());
    EXPECT_EQ(writer.Top().start, 32u);
    ASSERT_EQ(bytes.size(), 44u);
    for (uint64_t i = 20; i < 44; ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    writer.WriteScalar<uint8_t>(7, 1);
    writer.WriteScalar<uint32_t>(0x11223344u, 4); // aligned to 36
    EXPECT_EQ(bytes[32], 7);
    uint32_t value;
    std::memcpy(&value, bytes.data() + 36, 4);
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(writer.Top().cursor, 8u);
}

TEST(BlobWriter, PointersAreRelativeToTheirField)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    BlobWriter writer(bytes, 0, kRunningPlayer);
    writer.PushBlock(16, nullptr, 8);
    writer.WriteScalar<uint32_t>(1, 4);
    BlobWriter::OffsetPointerInfo info;
    writer.WriteOffsetPointer(true, &info, 8); // field at 8 (aligned by its own write), target 16
    EXPECT_TRUE(writer.IsBeginBlockPending());
    EXPECT_EQ(info.fieldPosition, 4u);
    EXPECT_EQ(info.target, 16u);
    EXPECT_EQ(info.arraySize, 16u);
    EXPECT_EQ(OffsetAt(bytes, 4, true), 12);

    // A null pointer writes 0 and no block follows.
    writer.PopBlock();
    dynamic_array<uint8_t> other(kMemSerialization);
    BlobWriter second(other, 0, kRunningPlayer);
    second.PushBlock(8, nullptr, 8);
    second.WriteOffsetPointer(false, &info, 8);
    EXPECT_FALSE(second.IsBeginBlockPending());
    EXPECT_EQ(OffsetAt(other, 0, true), 0);
    EXPECT_EQ(info.fieldPosition, BlobWriter::kNoPosition);
    EXPECT_EQ(info.target, BlobWriter::kNoPosition);
    EXPECT_EQ(info.arraySize, BlobWriter::kNoPosition);
}

TEST(BlobWriter, SwappedOffsetsAndScalars)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    BlobWriter writer(bytes, BlobWriter::kSwapBytesFlag, kRunningPlayer);
    EXPECT_TRUE(writer.SwapsBytes());
    writer.PushBlock(8, nullptr, 8);
    writer.WriteOffsetAt(0, 8);
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0, 8};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 8), 0);
    writer.WriteScalar<uint16_t>(0x0102, 2);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
}

TEST(BlobWriter, EqualArraysAreShared)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    BlobWriter writer(bytes, 0, 9);
    writer.SetShareIdenticalData(true);
    writer.PushBlock(8, nullptr, 4); // two pointers
    const uint32_t array[3] = {5, 6, 7};
    BlobWriter::OffsetPointerInfo first, second;

    writer.WriteOffsetPointer(true, &first, 4);
    writer.PushBlock(12, array, 4);
    for (uint32_t v : array)
        writer.WriteScalar(v, 4);
    writer.PopBlock();
    writer.ShareIdenticalData(first, 4); // nothing earlier to share
    uint64_t sizeAfterFirst = bytes.size();
    EXPECT_EQ(sizeAfterFirst, 20u);

    writer.WriteOffsetPointer(true, &second, 4);
    writer.PushBlock(12, array, 4);
    for (uint32_t v : array)
        writer.WriteScalar(v, 4);
    writer.PopBlock();
    writer.ShareIdenticalData(second, 4);
    EXPECT_EQ(bytes.size(), sizeAfterFirst);
    EXPECT_EQ(OffsetAt(bytes, 4, false), int64_t(first.target) - 4);
    EXPECT_EQ(OffsetAt(bytes, 0, false), 8);
}

TEST(BlobWriter, SharingNeverPointsIntoTheDroppedCopy)
{
    // Repeating bytes make an earlier position that overlaps the new copy
    // compare equal; it must not be chosen.
    dynamic_array<uint8_t> bytes(kMemSerialization);
    BlobWriter writer(bytes, 0, 9);
    writer.SetShareIdenticalData(true);
    writer.PushBlock(4, nullptr, 4);
    writer.WriteScalar<uint32_t>(9, 4);
    BlobWriter::OffsetPointerInfo info;
    writer.PopBlock();
    writer.PushBlock(8, nullptr, 4);
    writer.WriteScalar<uint32_t>(9, 4);        // bytes 4..7 hold 9 too
    writer.WriteOffsetPointer(true, &info, 4); // field at 8, target 12
    writer.PushBlock(8, nullptr, 4);
    writer.WriteScalar<uint32_t>(9, 4);
    writer.WriteScalar<uint32_t>(9, 4);
    writer.PopBlock();
    writer.ShareIdenticalData(info, 4);
    // {9, 9} first appears at 0..7, wholly before the new copy: shared there.
    EXPECT_EQ(bytes.size(), 12u);
    EXPECT_EQ(OffsetAt(bytes, 8, false), -8);
}
