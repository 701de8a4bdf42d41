/*
 * Checks how VertexData lays out, resizes, converts, fills, byte-swaps and loads interleaved
 * vertex channels, and how CalculateVertexNormals fills an array of normals. Most tests call
 * Reshape first, since it fixes the strides, stream offsets and block size, then reach the memory
 * through channel pointers or the raw block and compare exact bytes or floats. The loading test
 * instead writes a stand-alone record to bytes and reads those back as a VertexData. Tests that
 * expect a report keep a ReportCapture alive around the calls that raise it.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/graphics/mesh/VertexData.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "tests/support/ReportCapture.h"

namespace
{
constexpr ChannelMask kPositionNormalUV = kChannelMaskPosition | kChannelMaskNormal | kChannelMaskTexCoord0;

// The component index is scaled by 4 bytes, so this reads correctly only from a channel that is
// present and stored as 32-bit floats. Copying with memcpy avoids reading the byte block through a
// float pointer.
float FloatAt(const VertexData& data, int channel, uint32_t vertex, int component)
{
    float value;
    std::memcpy(&value, data.GetChannelDataPtr(channel, vertex) + component * 4, 4);
    return value;
}

void SetFloat(VertexData& data, int channel, uint32_t vertex, int component, float value)
{
    std::memcpy(data.GetChannelDataPtr(channel, vertex) + component * 4, &value, 4);
}
// Vertex data as an older writer stored it: any number of channel records.
struct StoredVertexData
{
    // Bit 5 is the tangent in the older numbering, where the tangent is the sixth channel. Loading
    // has to move it to kChannelMaskTangent, which is a different bit.
    uint32_t channels = kChannelMaskPosition | kChannelMaskColor | (1u << 5);
    uint32_t vertexCount = 2;
    dynamic_array<ChannelInfo> table = dynamic_array<ChannelInfo>(kMemTempAlloc);
    // The bytes written here are read back as a VertexData, so names, types and order must agree
    // with what that type reads.
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(channels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(table, "m_Channels");
        // A length of zero with a null pointer stores no vertex bytes; the test that uses this
        // record looks only at the channels.
        uint32_t bytes = 0;
        transfer.TransferTypeless(&bytes, "m_DataSize");
        transfer.TransferTypelessData(bytes, nullptr);
    }
};
} // namespace

TEST(VertexData, LayoutsFollowTheStreamMasksAndAlignStreamsTo16)
{
    struct Row
    {
        const char* name;
        uint32_t vertexCount;
        ChannelMask channels;
        VertexStreamsLayout streams;
        uint8_t strides[4];
        uint32_t offsets[4];
        uint32_t dataSize;
    };
    // Default sizes are 12 bytes for position and normal, 16 for tangent, 4 for colour and 8 for
    // the texture coordinate. In the split skinned row, stream 0 takes 3 * 40 = 120 bytes, stream
    // 1 starts at the next multiple of 16, 128, and the size is 128 + 3 * 12 = 164. The end of the
    // last stream is not rounded up. With no vertices the stride is still worked out, but there is
    // no block.
    const Row rows[] = {
        {"one stream", 3, kPositionNormalUV, kSingleStreamLayout, {32, 0, 0, 0}, {0, 0, 0, 0}, 96},
        {"texture coordinates apart",
         3,
         kPositionNormalUV,
         {{0x03, 0x08, 0, 0}},
         {24, 8, 0, 0},
         {0, 80, 0, 0},
         104},
        {"split skinned layout",
         3,
         kPositionNormalUV | kChannelMaskTangent | kChannelMaskColor,
         kSkinnedSplitStreamLayout,
         {40, 12, 0, 0},
         {0, 128, 0, 0},
         164},
        {"no vertices", 0, kPositionNormalUV, kSingleStreamLayout, {32, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const Row& row : rows)
    {
        // A new object for each row, because Reshape keeps channels that are already there and the
        // mask is compared exactly.
        VertexData data;
        data.Reshape(row.vertexCount, row.channels, 0, row.streams, kDefaultChannelFormats);
        EXPECT_EQ(data.GetChannelMask(), row.channels) << row.name;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(data.GetStream(s).stride, row.strides[s]) << row.name << " stream " << s;
            EXPECT_EQ(data.GetStream(s).offset, row.offsets[s]) << row.name << " stream " << s;
        }
        EXPECT_EQ(data.GetDataSize(), row.dataSize) << row.name;
        EXPECT_EQ(data.GetDataPtr() == nullptr, row.vertexCount == 0) << row.name;
    }
}

TEST(VertexData, TheBlockCarriesSixteenZeroBytesPastItsEnd)
{
    VertexData data;
    data.Reshape(3, kChannelMaskPosition | kChannelMaskNormal | kChannelMaskTangent, 0, {{0x03, 0x80, 0, 0}},
                 kDefaultChannelFormats);
    // Strides 24 and 16: stream 1 at 80 (72 rounded up), 128 bytes of data.
    EXPECT_EQ(data.GetStream(1).offset, 80u);
    EXPECT_EQ(data.GetDataSize(), 128u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
    // These bytes lie outside GetDataSize but inside the allocation, so code may read a full 16
    // bytes starting at the end of the data.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(data.GetDataPtr()[data.GetDataSize() + i], 0);
}

TEST(VertexData, ReshapeKeepsTheDataOfTheVerticesBothCountsHold)
{
    VertexData data;
    data.Reshape(10, kChannelMaskPosition, 0, kSingleStreamLayout, kDefaultChannelFormats);
    // Values start at 1, so a lost vertex cannot pass for a zero-filled one.
    for (uint32_t v = 0; v < 10; ++v)
        SetFloat(data, kVertexChannelPosition, v, 0, float(v + 1));
    data.Reshape(20, kChannelMaskPosition, 0, kSingleStreamLayout, kDefaultChannelFormats);
    for (uint32_t v = 0; v < 20; ++v)
        EXPECT_EQ(FloatAt(data, kVertexChannelPosition, v, 0), v < 10 ? float(v + 1) : 0.0f) << v;

    // A new channel moves the position into a wider stride and keeps it.
    data.Reshape(20, kChannelMaskNormal, 0, kSingleStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetStream(0).stride, 24);
    // Vertex 9 moved from byte 9 * 12 = 108 to byte 9 * 24 = 216, so a plain copy of the old block
    // would fail here.
    EXPECT_EQ(FloatAt(data, kVertexChannelPosition, 9, 0), 10.0f);
    EXPECT_EQ(FloatAt(data, kVertexChannelNormal, 9, 0), 0.0f);

    // Zero vertices release the block, while an empty mask removes nothing: both channels stay
    // declared.
    data.Reshape(0, 0, 0, kSingleStreamLayout, kDefaultChannelFormats);
    EXPECT_EQ(data.GetDataPtr(), nullptr);
    EXPECT_EQ(data.GetChannelMask(), kChannelMaskPosition | kChannelMaskNormal);
}

TEST(VertexData, ConversionsBetweenFormats)
{
    ReportCapture log;
    VertexData source;
    // Three floats for every channel, colour included, so that SetFloat can write the source
    // values.
    ChannelFormatAndDimension floats3[kVertexChannelCount];
    for (auto& entry : floats3)
        entry = {kChannelFormatFloat, 3};
    source.Reshape(1, kChannelMaskColor | kChannelMaskPosition, 0, kSingleStreamLayout, floats3);
    SetFloat(source, kVertexChannelColor, 0, 0, 1.0f);
    SetFloat(source, kVertexChannelColor, 0, 1, 0.5f);
    SetFloat(source, kVertexChannelColor, 0, 2, -1.0f);
    SetFloat(source, kVertexChannelPosition, 0, 0, 7.0f);

    ChannelFormatAndDimension target[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
        target[c] = kDefaultChannelFormats[c];
    target[kVertexChannelColor] = {kChannelFormatColor, 4};
    target[kVertexChannelPosition] = {kChannelFormatFloat, 4};
    // Reshaping a copy leaves source in floats for the second conversion below.
    VertexData bytes = source;
    bytes.Reshape(1, kChannelMaskColor | kChannelMaskPosition, 0, kSingleStreamLayout, target);
    const uint8_t* color = bytes.GetChannelDataPtr(kVertexChannelColor);
    // Floats are clamped to 0..1 and scaled by 255: 0.5 gives 127.5, which rounds to 128, and -1
    // gives 0. The fourth component, missing in the source, becomes 0.
    EXPECT_EQ(color[0], 255);
    EXPECT_EQ(color[1], 128);
    EXPECT_EQ(color[2], 0);
    EXPECT_EQ(color[3], 0);
    // Same format, one more component: zero filled.
    EXPECT_EQ(FloatAt(bytes, kVertexChannelPosition, 0, 0), 7.0f);
    EXPECT_EQ(FloatAt(bytes, kVertexChannelPosition, 0, 3), 0.0f);
    EXPECT_EQ(log.CountContaining("Unsupported conversion of vertex formats"), 0);

    target[kVertexChannelPosition] = {kChannelFormatFloat16, 4};
    VertexData halves = source;
    // Only the position is refused. The colour is converted to bytes again without a report, which
    // keeps the count at exactly one.
    halves.Reshape(1, kChannelMaskPosition, 0, kSingleStreamLayout, target);
    EXPECT_EQ(log.CountContaining("Unsupported conversion of vertex formats"), 1);

    // Bytes to floats and back: a missing fourth position component becomes 1.
    VertexData signedBytes;
    ChannelFormatAndDimension snorm[kVertexChannelCount];
    for (auto& entry : snorm)
        entry = {kChannelFormatByte, 3};
    signedBytes.Reshape(1, kChannelMaskPosition, 0, kSingleStreamLayout, snorm);
    int8_t values[3] = {127, -127, 0};
    std::memcpy(signedBytes.GetChannelDataPtr(kVertexChannelPosition), values, 3);
    target[kVertexChannelPosition] = {kChannelFormatFloat, 4};
    signedBytes.Reshape(1, kChannelMaskPosition, 0, kSingleStreamLayout, target);
    // Signed bytes are divided by 127, so 127 and -127 land exactly on 1 and -1. The added fourth
    // component is 1 here, unlike the 0 it gets when the format stays the same.
    EXPECT_EQ(FloatAt(signedBytes, kVertexChannelPosition, 0, 0), 1.0f);
    EXPECT_EQ(FloatAt(signedBytes, kVertexChannelPosition, 0, 1), -1.0f);
    EXPECT_EQ(FloatAt(signedBytes, kVertexChannelPosition, 0, 3), 1.0f);
}

TEST(VertexData, StrideIteratorsAreNullForAbsentChannels)
{
    VertexData empty;
    EXPECT_TRUE(empty.MakeStrideIterator<Vector3f>(kVertexChannelPosition).IsNull());
    VertexData data;
    data.Reshape(2, kChannelMaskPosition, 0, kSingleStreamLayout, kDefaultChannelFormats);
    EXPECT_FALSE(data.MakeStrideIterator<Vector3f>(kVertexChannelPosition).IsNull());
    EXPECT_TRUE(data.MakeStrideIterator<Vector3f>(kVertexChannelNormal).IsNull());
    EXPECT_TRUE(data.MakeStrideIterator<Vector3f>(kVertexChannelNone).IsNull());
    // Vertex 1 starts one 12-byte stride into the block.
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kVertexChannelPosition, 1).pointer,
              reinterpret_cast<Vector3f*>(data.GetDataPtr() + 12));
}

TEST(VertexData, FillingDefaultsWritesWhiteColoursAndZeros)
{
    VertexData data;
    data.Reshape(2, kChannelMaskPosition | kChannelMaskColor, 0, kSingleStreamLayout, kDefaultChannelFormats);
    // A pattern that is neither 0 nor 0xFF shows which bytes the fill wrote and which it left
    // alone.
    std::memset(data.GetDataPtr(), 0x55, data.GetDataSize());
    data.FillChannelsWithDefaults(1, 1, kChannelMaskPosition | kChannelMaskColor);
    const uint8_t* second = data.GetDataPtr() + data.GetStream(0).stride;
    // The stride is 16: bytes 0-11 are the position, 12-15 the colour.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(second[i], 0);
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(second[i], 0xFF);
    EXPECT_EQ(data.GetDataPtr()[0], 0x55);
}

TEST(VertexData, SwappingBytesTurnsFloatsAndHalvesButNotBytes)
{
    ChannelFormatAndDimension formats[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
        formats[c] = kDefaultChannelFormats[c];
    formats[kVertexChannelTexCoord0] = {kChannelFormatFloat16, 2};
    VertexData data;
    data.Reshape(1, kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0, 0, kSingleStreamLayout,
                 formats);
    const uint8_t before[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::memcpy(data.GetDataPtr(), before, data.GetDataSize());
    data.SwapDataBytes();
    // Three floats are reversed in groups of four, the four colour bytes stay put, and the two
    // halves are reversed in pairs: 12 + 4 + 4 = 20 bytes.
    const uint8_t expected[20] = {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 13, 14, 15, 16, 18, 17, 20, 19};
    EXPECT_EQ(std::memcmp(data.GetDataPtr(), expected, 20), 0);
}

TEST(VertexData, StoredChannelTablesOfOlderSizesAreMapped)
{
    // Six entries: channels 0-4 then the tangent; a byte colour gets four components.
    StoredVertexData stored;
    // Entries 1, 3 and 4 are not filled in, and their channels are absent from the loaded mask.
    stored.table.resize_initialized(6);
    stored.table[0] = {0, 0, kChannelFormatFloat, 3};
    // The stored dimension of 1 stands for one packed colour of four bytes, which is why the
    // tangent follows at 12 + 4 = 16.
    stored.table[2] = {0, 12, kChannelFormatColor, 1};
    stored.table[5] = {0, 16, kChannelFormatFloat, 4};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteValueToBytes(stored, bytes));
    VertexData data;
    ASSERT_TRUE(ReadValueFromBytes(data, bytes.data(), bytes.size()));
    EXPECT_FALSE(data.ReadFailed());
    EXPECT_EQ(data.GetChannel(kVertexChannelColor).dimension, 4);
    EXPECT_EQ(data.GetChannel(kVertexChannelTangent).dimension, 4);
    EXPECT_EQ(data.GetChannelMask(), kChannelMaskPosition | kChannelMaskColor | kChannelMaskTangent);

    // Any other count is refused and leaves no channels.
    ReportCapture log;
    stored.table.resize_initialized(5);
    ASSERT_TRUE(WriteValueToBytes(stored, bytes));
    VertexData unknown;
    // The read itself still succeeds; the refusal shows only in the empty mask and the report.
    ASSERT_TRUE(ReadValueFromBytes(unknown, bytes.data(), bytes.size()));
    EXPECT_EQ(unknown.GetChannelMask(), 0u);
    EXPECT_TRUE(log.Contains("Unknown shader channel count"));
}

TEST(VertexData, NormalsAreAreaWeightedAndUnitLength)
{
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    const uint32_t triangles[3] = {0, 1, 2};
    Vector3f normals[4];
    CalculateVertexNormals({positions, sizeof(Vector3f)}, triangles, 4, 1, {normals, sizeof(Vector3f)});
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(normals[v], Vector3f(0, 0, 1)) << v;
    // No triangle uses vertex 3, so its sum has zero length and must stay zero rather than be
    // divided by that length.
    EXPECT_EQ(normals[3], Vector3f(0, 0, 0));
}
