/*
 * Covers reading and writing single pixels, filtered samples and rectangles, along with HDR decode
 * values and normal map unpacking. Most tests build raw bytes by hand, call one function and
 * compare the result with values worked out from the format. Refused calls are checked twice:
 * ReportCapture counts or compares the reported message, and the output must be unchanged or hold
 * a fixed fallback. Each capture is created before the calls whose reports it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "tests/support/ReportCapture.h"

namespace
{
// The tests expect this text from refused reads and kMessageB from refused writes. The lists
// differ: BGRA32 is named here and not in the other, and a block write to BGRA32 is refused.
const char* const kMessageA =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
    "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kMessageB =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// Builds a 4 x 4 ETC1 block of one grey. Each colour byte holds the 4-bit level of both halves,
// and the zero bytes choose the modifier +2 for every pixel. Level 8 widens to 0x88 = 136 and
// gives 138. The argument must be 0 to 15.
std::vector<uint8_t> Etc1Block(uint8_t grey4)
{
    uint8_t both = uint8_t(grey4 << 4 | grey4);
    return {both, both, both, 0, 0, 0, 0, 0};
}
} // namespace

TEST(PixelAccess, ReadsPixelsOfEveryLayout)
{
    struct Row
    {
        TextureFormat format;
        std::vector<uint8_t> pixel;
        ColorRGBA bytes;
    };
    // 16-bit pixels are little-endian: 0x00, 0x8F is 0x8F00, so A 8 becomes 136 and R 15 becomes
    // 255. In 565, 0x0820 has R 1 and G 1, which widen to 8 and 4. Missing channels read as 255.
    // Half values are clamped for bytes: -1 gives 0, 1.5 gives 255 and 0.5 gives 128.
    const Row kRows[] = {
        {kTexFormatAlpha8, {51}, {255, 255, 255, 51}},
        {kTexFormatARGB4444, {0x00, 0x8F}, {255, 0, 0, 136}},
        {kTexFormatRGBA4444, {0x4F, 0x12}, {17, 34, 68, 255}},
        {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {kTexFormatBGR24, {1, 2, 3}, {3, 2, 1, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {kTexFormatARGB32, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {kTexFormatBGRA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {kTexFormatABGR32, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {kTexFormatRGB565, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {kTexFormatRGB565, {0x20, 0x08}, {8, 4, 0, 255}},
        {kTexFormatRHalf, {0x00, 0x38}, {128, 255, 255, 255}},
        {kTexFormatRGBAHalf, {0x00, 0x3C, 0x00, 0xBC, 0x00, 0x3E, 0x00, 0x38}, {255, 0, 255, 128}},
    };
    for (const Row& row : kRows)
    {
        std::vector<uint8_t> pixel = row.pixel;
        // The zero padding leaves room for a load wider than the pixel.
        pixel.resize(16);
        EXPECT_EQ(PixelToColor32(pixel.data(), row.format), row.bytes) << row.format;
    }
    uint8_t argb4444[2] = {0x00, 0x8F};
    EXPECT_EQ(PixelToColor(argb4444, kTexFormatARGB4444), ColorRGBAf(1, 0, 0, 8 / 15.0f));
    float argbFloat[4] = {0.25f, 1, 2, 3};
    // Float formats are not clamped, so 2 and 3 come through, and the first float is the alpha.
    EXPECT_EQ(PixelToColor(reinterpret_cast<uint8_t*>(argbFloat), kTexFormatARGBFloat),
              ColorRGBAf(1, 2, 3, 0.25f));
    EXPECT_EQ(PixelToColor(reinterpret_cast<uint8_t*>(argbFloat), kTexFormatRGFloat),
              ColorRGBAf(0.25f, 1, 1, 1));
    uint16_t negativeZero = 0x8000;
    // Comparing with 0 would not tell -0 from +0, so the sign bit is read.
    EXPECT_TRUE(std::signbit(PixelToColor(reinterpret_cast<uint8_t*>(&negativeZero), kTexFormatRHalf).r));

    ReportCapture capture;
    ColorRGBAf unchanged = PixelToColor(argb4444, kTexFormatDXT1);
    // An unsupported format gives a default colour here, whereas GetImagePixel answers white for
    // one.
    EXPECT_EQ(unchanged, ColorRGBAf());
    EXPECT_EQ(capture.CountContaining(kMessageA), 1);
}

TEST(PixelAccess, WritesPixelsWithTheByteRule)
{
    uint8_t out[16] = {};
    PixelFromColor(out, ColorRGBAf(1.5f, -0.2f, 0.5f, 1), kTexFormatRGBA32);
    // Bytes are clamped and then rounded: 1.5 gives 255, -0.2 gives 0, and 0.5 * 255 = 127.5 goes
    // up to 128.
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{255, 0, 128, 255}));
    PixelFromColor(out, ColorRGBAf(1, 0.5f, 0, 0.2f), kTexFormatARGB32);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{51, 255, 128, 0}));
    PixelFromColor(out, ColorRGBAf(1, 0.5f, 0, 1), kTexFormatRGB565);
    uint16_t word;
    std::memcpy(&word, out, 2);
    // Green has 6 bits, so 0.5 * 63 = 31.5 rounds up to 32.
    EXPECT_EQ(word, (31 << 11) | (32 << 5));
    PixelFromColor(out, ColorRGBAf(1, 0, 0.5f, 0.5f), kTexFormatARGB4444);
    std::memcpy(&word, out, 2);
    // Half of 15 is 7.5 and rounds to 8, so A 8, R 15, G 0, B 8 make 0x8F08.
    EXPECT_EQ(word, 0x8F08);
    PixelFromColor(out, ColorRGBAf(0.5f, 2, 0, 0), kTexFormatRGHalf);
    uint16_t halves[2];
    std::memcpy(halves, out, 4);
    // 0x3800 is 0.5 and 0x4000 is 2, so half formats keep values above 1.
    EXPECT_EQ(halves[0], 0x3800);
    EXPECT_EQ(halves[1], 0x4000);
    PixelFromColor(out, ColorRGBAf(1, 2, 3, 4), kTexFormatARGBFloat);
    float floats[4];
    std::memcpy(floats, out, 16);
    EXPECT_EQ(floats[0], 4.0f);
    EXPECT_EQ(floats[1], 1.0f);

    ReportCapture capture;
    uint8_t untouched[4] = {9, 9, 9, 9};
    PixelFromColor(untouched, ColorRGBAf(1, 1, 1, 1), kTexFormatETC_RGB4);
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(capture.CountContaining(kMessageB), 1);
}

TEST(PixelAccess, FloatToHalfTruncates)
{
    EXPECT_EQ(FloatToHalf(1.0f), 0x3C00);
    EXPECT_EQ(FloatToHalf(-2.0f), 0xC000);
    // 0x7BFF is 65504, the largest finite half. Values a little above it are cut down to it, while
    // 1e6 becomes infinity.
    EXPECT_EQ(FloatToHalf(65520.0f), 0x7BFF); // no rounding, unlike the blitter
    EXPECT_EQ(FloatToHalf(1e6f), 0x7C00);
    EXPECT_EQ(FloatToHalf(1e-9f), 0);
    EXPECT_EQ(FloatToHalf(-1e-9f), 0x8000);
    // This is 1 + 2^-11, half a step above 1, and the extra bit is dropped.
    EXPECT_EQ(FloatToHalf(1.00048828125f), 0x3C00);
}

TEST(PixelAccess, GetImagePixelClampsOrWraps)
{
    uint8_t data[4] = {10, 20, 30, 40}; // 4 x 1 Alpha8
    // With false the coordinate wraps, so -1 reads index 3; with true it clamps to index 0.
    // Likewise 9 wraps to 1 or clamps to 3.
    EXPECT_FLOAT_EQ(GetImagePixel(data, 4, 1, kTexFormatAlpha8, false, -1, 0).a, 40 / 255.0f);
    EXPECT_FLOAT_EQ(GetImagePixel(data, 4, 1, kTexFormatAlpha8, true, -1, 0).a, 10 / 255.0f);
    EXPECT_FLOAT_EQ(GetImagePixel(data, 4, 1, kTexFormatAlpha8, false, 9, 3).a, 20 / 255.0f);
    EXPECT_FLOAT_EQ(GetImagePixel(data, 4, 1, kTexFormatAlpha8, true, 9, -3).a, 40 / 255.0f);

    EXPECT_EQ(GetImagePixelBilinear(data, 4, 1, kTexFormatAlpha8, false, 0, 0).a, 10 / 255.0f);
    // A coordinate of 1 is one whole width along, so wrapping returns to the first pixel and
    // clamping stays on the last.
    EXPECT_EQ(GetImagePixelBilinear(data, 4, 1, kTexFormatAlpha8, false, 1, 0).a, 10 / 255.0f);
    EXPECT_EQ(GetImagePixelBilinear(data, 4, 1, kTexFormatAlpha8, true, 1, 0).a, 40 / 255.0f);
    // 0.125 * 4 = 0.5, halfway between 10 and 20, which gives 15.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(data, 4, 1, kTexFormatAlpha8, true, 0.125f, 0).a, 15 / 255.0f);
}

TEST(PixelAccess, CompressedPixelsDecodeTheirBlocks)
{
    // 8 x 4 ETC1: blocks of grey 0x8 -> 138 and 0x4 -> 70.
    std::vector<uint8_t> data = Etc1Block(8);
    std::vector<uint8_t> second = Etc1Block(4);
    data.insert(data.end(), second.begin(), second.end());
    ColorRGBAf left = GetImagePixel(data.data(), 8, 4, kTexFormatETC_RGB4, true, 1, 2);
    EXPECT_FLOAT_EQ(left.r, 138 / 255.0f);
    ColorRGBAf right = GetImagePixel(data.data(), 8, 4, kTexFormatETC_RGB4, true, 6, 3);
    EXPECT_FLOAT_EQ(right.g, 70 / 255.0f);

    ColorRGBA block[6];
    // The rectangle covers columns 3 to 5 of rows 1 and 2, across the border between the blocks.
    // Output runs row by row, so index 0 is column 3 in the left block and index 1 is column 4 in
    // the right one.
    ASSERT_TRUE(GetImagePixelBlock32(data.data(), 8, 4, kTexFormatETC_RGB4, 3, 1, 3, 2, block));
    EXPECT_EQ(block[0], ColorRGBA(138, 138, 138, 255));
    EXPECT_EQ(block[1], ColorRGBA(70, 70, 70, 255));
    EXPECT_EQ(block[5], ColorRGBA(70, 70, 70, 255));

    // Columns 5 and 6 lie in the second block, so one 4-pixel-wide block is decoded, and the
    // origin gives the place of the asked pixel in it: 5 - 4 = 1.
    DecompressedRegion region = DecompressImageRegion(data.data(), 8, 4, kTexFormatETC_RGB4, 5, 1, 2, 2);
    ASSERT_NE(region.buffer, nullptr);
    EXPECT_EQ(region.bufferWidth, 4);
    EXPECT_EQ(region.originX, 1);
    EXPECT_EQ(region.originY, 1);
    // The caller owns the buffer and frees it with the temporary allocator's label.
    TAVRO_FREE(kMemTempAlloc, region.buffer);

    ReportCapture capture;
    std::vector<uint8_t> dxt(8, 0);
    EXPECT_EQ(GetImagePixel(dxt.data(), 4, 4, kTexFormatDXT1, true, 0, 0), ColorRGBAf(1, 1, 1, 1));
    std::vector<uint8_t> pvrtc(32, 0);
    ColorRGBAf pair[4];
    EXPECT_FALSE(GetImagePixelBlock(pvrtc.data(), 4, 4, kTexFormatPVRTC_RGB4, 0, 0, 2, 2, pair));
    // One report comes from the DXT1 read and one from the partial PVRTC read. PVRTC is readable
    // when the rectangle is the whole image, as the last call shows.
    EXPECT_EQ(capture.CountContaining(kMessageA), 2);
    ColorRGBAf whole[16];
    EXPECT_TRUE(GetImagePixelBlock(pvrtc.data(), 4, 4, kTexFormatPVRTC_RGB4, 0, 0, 4, 4, whole));
}

TEST(PixelAccess, BlockReadsCheckTheRectangle)
{
    struct Row
    {
        int x, y, w, h;
        const char* message;
    };
    // The rows fix the order of the checks. With both starts negative, y is reported; with x at -3
    // and y running past the bottom, the bottom edge is reported. Both y checks thus come before
    // the x checks.
    const Row kRows[] = {
        {-1, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        {3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {-3, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 0, 0, 1, "Width and height must be positive"},
    };
    std::vector<uint8_t> data(64, 7);
    for (const Row& row : kRows)
    {
        ReportCapture capture;
        ColorRGBA colors[4] = {};
        EXPECT_FALSE(
            GetImagePixelBlock32(data.data(), 4, 4, kTexFormatRGBA32, row.x, row.y, row.w, row.h, colors));
        // A refused call reports once and stops at the first failed check.
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Reports()[0].message, row.message);
        EXPECT_EQ(colors[0], ColorRGBA());
    }
    ReportCapture capture;
    ColorRGBAf colors[4];
    // The rectangle is valid, so the format is the cause: BGR24 can be read pixel by pixel but not
    // as a block.
    EXPECT_FALSE(GetImagePixelBlock(data.data(), 4, 4, kTexFormatBGR24, 0, 0, 1, 1, colors));
    EXPECT_EQ(capture.CountContaining(kMessageA), 1);
}

TEST(PixelAccess, BlocksRoundTrip)
{
    std::vector<uint8_t> data(4 * 4 * 4, 0);
    ColorRGBAf in[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 0}};
    ASSERT_TRUE(SetImagePixelBlock(data.data(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, 4, in));
    // The first colour lands at column 1 of row 2, byte 36; the fourth lands at column 2 of row 3,
    // where 0.5 is stored as 128.
    EXPECT_EQ(data[(2 * 4 + 1) * 4], 255);
    EXPECT_EQ(data[(3 * 4 + 2) * 4], 128);
    ColorRGBA out[4];
    ASSERT_TRUE(GetImagePixelBlock32(data.data(), 4, 4, kTexFormatRGBA32, 1, 2, 2, 2, out));
    EXPECT_EQ(out[1], ColorRGBA(0, 255, 0, 255));
    EXPECT_EQ(out[3], ColorRGBA(128, 128, 128, 0));

    std::vector<uint8_t> floats(2 * 1 * 8, 0);
    ColorRGBAf pair[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    ASSERT_TRUE(SetImagePixelBlock(floats.data(), 2, 1, kTexFormatRGFloat, 0, 0, 2, 1, 2, pair));
    float stored[4];
    std::memcpy(stored, floats.data(), 16);
    // RGFloat keeps two floats a pixel and drops blue and alpha, so index 2 is already the second
    // pixel's red.
    EXPECT_EQ(stored[2], 5.0f);
    EXPECT_EQ(stored[3], 6.0f);
}

TEST(PixelAccess, BlockWritesAreRefusedBeforeAnythingIsWritten)
{
    struct Row
    {
        TextureFormat format;
        int x, w, h, count;
        const char* message;
    };
    const Row kRows[] = {
        {kTexFormatBGRA32, 0, 2, 2, 4, kMessageB},
        {kTexFormatETC2_RGB, 0, 2, 2, 4, kMessageB},
        {kTexFormatRGBA32, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 0, 0, 2, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 3, 2, 2, 4, "Texture rectangle is out of bounds"},
    };
    for (const Row& row : kRows)
    {
        ReportCapture capture;
        // The buffer is larger than the 4 x 4 image needs, so a write past the image would show as
        // well.
        std::vector<uint8_t> data(256, 0x42);
        ColorRGBAf colors[4] = {};
        EXPECT_FALSE(
            SetImagePixelBlock(data.data(), 4, 4, row.format, row.x, 0, row.w, row.h, row.count, colors));
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Reports()[0].message, row.message);
        EXPECT_EQ(data, std::vector<uint8_t>(256, 0x42));
    }
}

TEST(PixelAccess, HDRDecodeValues)
{
    struct Row
    {
        int mode;
        bool linear;
        HDRDecodeValues expected;
    };
    // With linear true, 4.594794 is 2 to the power 2.2 and 34.493244 is 5 to the power 2.2. Modes
    // 0 and 3 give a plain scale of 1.
    const Row kRows[] = {
        {1, false, {2, 0.01f, 0, 0}}, {7, true, {4.594794f, 0.01f, 0, 0}},
        {2, false, {5, 1, 0, 0}},     {5, true, {34.493244f, 2.2f, 0, 0}},
        {4, true, {2, 0.01f, -1, 0}}, {0, false, {1, 0.01f, 0, 0}},
        {3, true, {1, 0.01f, 0, 0}},
    };
    for (const Row& row : kRows)
    {
        HDRDecodeValues v = GetTextureHDRDecodeValues(row.mode, row.linear);
        EXPECT_FLOAT_EQ(v.x, row.expected.x) << row.mode;
        EXPECT_FLOAT_EQ(v.y, row.expected.y) << row.mode;
        EXPECT_FLOAT_EQ(v.z, row.expected.z) << row.mode;
        EXPECT_EQ(v.w, 0.0f);
    }
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValuesWithIntensity(1, false, 1.5f).x, 3.0f);
    // In linear mode 1 the intensity is multiplied in before the power: (1.5 * 2) to the power
    // 2.2.
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValuesWithIntensity(1, true, 1.5f).x, std::pow(3.0f, 2.2f));
    // Mode 2 takes the intensity through the sRGB curve first and then scales it. A small value
    // such as 0.02 uses the curve's straight part, division by 12.92.
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValuesWithIntensity(2, true, 0.5f).x,
                    std::pow((0.5f + 0.055f) / 1.055f, 2.4f) * 34.493244f);
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValuesWithIntensity(0, true, 0.02f).x, 0.02f / 12.92f);
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValuesWithIntensity(0, true, 1.0f).x, 1.0f);
    // Mode 4 ignores the intensity: 9 still gives 2.
    EXPECT_FLOAT_EQ(GetTextureHDRDecodeValuesWithIntensity(4, true, 9.0f).x, 2.0f);
}

TEST(PixelAccess, UnpackNormalMapImage)
{
    Image image(3, 1, kTexFormatRGBA32);
    uint8_t pixels[12] = {0, 128, 0, 128, 0, 255, 0, 128, 9, 255, 9, 255};
    std::memcpy(image.GetImageData(), pixels, 12);
    // X is read from alpha and y from green, and z is the square root of 1 - x * x - y * y. Blue
    // stores z itself, without the shift used for x and y, so z = 0 gives a value near 0 and not
    // near 128. The old red and blue are overwritten, as the 9s show.
    UnpackNormalMapImage(image);
    const uint8_t* p = image.GetImageData();
    // x = y = 0.0039: z just below 1.
    EXPECT_EQ((std::vector<uint8_t>(p, p + 4)), (std::vector<uint8_t>{128, 128, 254, 255}));
    // y = 1: z = 0 (up to rounding).
    EXPECT_EQ(p[4], 128);
    EXPECT_LE(p[6], 22);
    // x = y = 1: the square root is not a number.
    EXPECT_EQ((std::vector<uint8_t>(p + 8, p + 12)), (std::vector<uint8_t>{255, 255, 0, 255}));
}

TEST(PixelAccess, NotANumberReadsAsZero)
{
    float nan = std::nanf("");
    float pixel[4] = {nan, nan, 0.5f, nan};
    EXPECT_EQ(PixelToColor32(reinterpret_cast<uint8_t*>(pixel), kTexFormatRGBAFloat),
              ColorRGBA(0, 0, 128, 0));
    uint8_t out[4] = {9, 9, 9, 9};
    PixelFromColor(out, ColorRGBAf(nan, 1, nan, nan), kTexFormatRGBA32);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{0, 255, 0, 0}));
    uint8_t data[4] = {10, 20, 30, 40};
    // A coordinate that is not a number samples the first pixel. 1e30 is too large for an int, so
    // it must be clamped before it is converted, and it gives the last pixel.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(data, 4, 1, kTexFormatAlpha8, true, nan, 0).a, 10 / 255.0f);
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(data, 4, 1, kTexFormatAlpha8, true, 1e30f, 0).a, 40 / 255.0f);
}
