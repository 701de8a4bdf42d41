// Compressed levels come from asset files: truncated and bit-flipped block data
// must decode without reading past the level or writing past the destination.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/image/TextureDecompression.h"
#include "tests/support/ReportCapture.h"

namespace
{
struct Fixture
{
    TextureFormat format;
    int width, height;
};

// One fixture per decoder family; sizes not multiples of the blocks included.
const Fixture kFixtures[] = {
    {kTexFormatETC_RGB4, 6, 6},         {kTexFormatETC2_RGB, 8, 4},       {kTexFormatETC2_RGBA1, 5, 7},
    {kTexFormatETC2_RGBA8, 6, 6},       {kTexFormatPVRTC_RGB4, 8, 8},     {kTexFormatPVRTC_RGBA2, 16, 8},
    {kTexFormatPVRTC_RGB4, 4, 4},       {kTexFormatASTC_RGB_5x5, 12, 12}, {kTexFormatASTC_RGBA_8x8, 9, 3},
    {kTexFormatASTC_RGB_12x12, 13, 13},
};

constexpr int kGuardBytes = 64;

// Random bytes whose size covers the whole blocks the decoder walks.
std::vector<uint8_t> BlockBytes(const Fixture& fixture, std::mt19937& random)
{
    int edge = GetASTCBlockEdge(fixture.format);
    int64_t bytes = edge != 0 ? CalculateImageSize(fixture.width, fixture.height, fixture.format)
                              : ((fixture.width + 7) / 4) * ((fixture.height + 7) / 4) * 16;
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    for (uint8_t& b : data)
        b = uint8_t(random());
    return data;
}

// Decodes from a heap block of exactly size bytes into a destination followed
// by guard bytes; the guard must survive.
void DecodeChecked(const Fixture& fixture, const std::vector<uint8_t>& data, size_t size)
{
    std::vector<uint8_t> level(data.begin(), data.begin() + size);
    int dstWidth = (fixture.width + 3) / 4 * 4, dstHeight = (fixture.height + 3) / 4 * 4;
    std::vector<uint8_t> out(size_t(dstWidth) * dstHeight * 4 + kGuardBytes, 0xA5);
    DecompressTextureImage(fixture.format, fixture.width, fixture.height, 0,
                           level.empty() ? nullptr : level.data(), int64_t(level.size()), dstWidth, dstHeight,
                           out.data());
    for (size_t i = out.size() - kGuardBytes; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xA5) << "format " << fixture.format << " size " << size;
}
} // namespace

TEST(DecoderCorruption, TruncatedLevelsDecodeWithinBounds)
{
    std::mt19937 random(1234);
    for (const Fixture& fixture : kFixtures)
    {
        std::vector<uint8_t> data = BlockBytes(fixture, random);
        for (size_t size = 0; size <= data.size(); ++size)
            DecodeChecked(fixture, data, size);
    }
}

TEST(DecoderCorruption, BitFlippedLevelsDecodeWithinBounds)
{
    std::mt19937 random(99);
    for (const Fixture& fixture : kFixtures)
    {
        std::vector<uint8_t> data = BlockBytes(fixture, random);
        for (int flip = 0; flip < 64; ++flip)
        {
            size_t bit = random() % (data.size() * 8);
            data[bit / 8] ^= uint8_t(1u << (bit % 8));
            DecodeChecked(fixture, data, data.size());
        }
    }
}

TEST(DecoderCorruption, RegionsAndPixelReadsStayInsideTheStoredLevel)
{
    // The level holds exactly the bytes its size table gives (18 for a 6 x 6
    // ETC level); regions walk whole blocks past them.
    std::mt19937 random(7);
    for (const Fixture& fixture : kFixtures)
    {
        std::vector<uint8_t> level(size_t(CalculateImageSize(fixture.width, fixture.height, fixture.format)));
        for (uint8_t& b : level)
            b = uint8_t(random());
        for (int y = 0; y < fixture.height; ++y)
            for (int x = 0; x < fixture.width; ++x)
            {
                ColorRGBAf c =
                    GetImagePixel(level.data(), fixture.width, fixture.height, fixture.format, true, x, y);
                ASSERT_GE(c.a, 0.0f);
            }
        DecompressedRegion region =
            DecompressImageRegion(level.data(), fixture.width, fixture.height, fixture.format,
                                  fixture.width - 1, fixture.height - 1, 1, 1);
        ASSERT_NE(region.buffer, nullptr) << fixture.format;
        TAVRO_FREE(kMemTempAlloc, region.buffer);
    }
}

TEST(DecoderCorruption, PaddingsStayInsideTheirImages)
{
    for (TextureFormat format : {kTexFormatETC_RGB4, kTexFormatETC2_RGBA8, kTexFormatASTC_RGB_6x6})
    {
        int edge = GetASTCBlockEdge(format) != 0 ? GetASTCBlockEdge(format) : 4;
        int blockBytes = format == kTexFormatETC_RGB4 ? 8 : 16;
        std::vector<uint8_t> source(size_t((7 + edge - 1) / edge) * ((5 + edge - 1) / edge) * blockBytes, 1);
        std::vector<uint8_t> destination(
            size_t((20 + edge - 1) / edge) * ((9 + edge - 1) / edge) * blockBytes, 2);
        PadCompressedImage(format, source.data(), 7, 5, destination.data(), 20, 9, true);
        EXPECT_EQ(destination[0], 1);
        EXPECT_EQ(destination.back(), 0);
    }
    Image image(5, 4, kTexFormatRGB24);
    std::memset(image.GetImageData(), 3, 60);
    PadImageEdges(image, 9, 9); // larger than the image: clipped to it
    PadImageEdges(image, 1, 1);
    EXPECT_EQ(image.GetImageData()[59], 3);
}
