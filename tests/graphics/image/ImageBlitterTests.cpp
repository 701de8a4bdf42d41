/*
 * Checks pixel conversion, scaling, clearing and flipping of images against literal bytes and
 * against one-pixel conversions. Most tests build small images, call a blit and compare the
 * destination's memory, so the expected values also fix the byte order of the formats.
 * ConvertPixel is the shared reference: the table test pins its results with literals, and the
 * tests of long rows and of rows with gaps then use it to judge bulk conversions. Destinations are
 * often filled with a marker byte first, which shows whether a blit wrote outside its area or
 * changed something when it should have refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageBlitter.h"
#include "tests/support/ReportCapture.h"

namespace
{
uint32_t FloatBits(float f)
{
    // Copying the bytes gives the bit pattern without breaking the aliasing rules that a pointer
    // cast would.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// One pixel of the given format, converted into the destination format.
std::vector<uint8_t> ConvertPixel(TextureFormat from, std::vector<uint8_t> pixel, TextureFormat to)
{
    // Both buffers are 16 bytes, enough for the widest pixel used here, four 32-bit floats. The
    // row size passed to ImageReference is that of one pixel, and the result is cut to the
    // destination's pixel size at the end.
    pixel.resize(16);
    std::vector<uint8_t> out(16, 0xCD);
    ImageReference source(1, 1, GetBytesPerPixel(from), from, pixel.data());
    ImageReference destination(1, 1, GetBytesPerPixel(to), to, out.data());
    BlitImagePixels(source, destination, kBlitCopy);
    out.resize(size_t(GetBytesPerPixel(to)));
    return out;
}

// Copies as many bytes as the list holds, without looking at the image's size, so the caller must
// not pass more than the image stores.
void Fill(Image& image, std::initializer_list<uint8_t> bytes)
{
    std::memcpy(image.GetImageData(), bytes.begin(), bytes.size());
}
} // namespace

TEST(ImageBlitter, DirectConvertersAreExactlyTheTabledPairs)
{
    // Each row is a source format followed by the destinations it converts to directly.
    const std::vector<std::pair<int, std::vector<int>>> kDirect = {
        {1001, {7, 3, 2, 5}},
        {1, {5}},
        {7, {1001, 3, 8, 5, 2}},
        {3, {1001, 7, 2, 5}},
        {2, {1001, 7, 3, 5, 1000}},
        {5, {1001, 1, 7, 3, 2, 8, 1000, 13, 14, 4}},
        {8, {5}},
        {1000, {5}},
        {13, {5, 1000}},
        {14, {5, 1000}},
        {4, {5, 1000}},
    };
    // All 196 ordered pairs are tried, so a converter that should not exist fails the test as
    // surely as a missing one. The last three formats appear in no row and must give null both as
    // source and as destination; so must a format paired with itself.
    const int kList[] = {1001, 1, 7, 3, 2, 5, 8, 1000, 13, 14, 4, 9, 21, 15};
    for (int s : kList)
        for (int d : kList)
        {
            bool expected = false;
            for (const auto& row : kDirect)
                if (row.first == s)
                    for (int to : row.second)
                        expected |= to == d;
            EXPECT_EQ(GetImageSpanConverter(TextureFormat(s), TextureFormat(d), kPixelSpanConvert) != nullptr,
                      expected)
                << s << " -> " << d;
        }
    // The float table is separate: half to float has an entry, while equal formats and a byte
    // source give null.
    EXPECT_NE(GetFloatSpanConverter(kTexFormatRHalf, kTexFormatARGBFloat), nullptr);
    EXPECT_EQ(GetFloatSpanConverter(kTexFormatRGBAFloat, kTexFormatRGBAFloat), nullptr);
    EXPECT_EQ(GetFloatSpanConverter(kTexFormatRGBA32, kTexFormatRGBAFloat), nullptr);
}

TEST(ImageBlitter, ConvertsPixelsDirectlyAndThroughARGB32)
{
    struct Row
    {
        TextureFormat from;
        std::vector<uint8_t> pixel;
        TextureFormat to;
        std::vector<uint8_t> expected;
    };
    // The 16-bit pixels are stored low byte first. RGB24 {FF, 80, 08} packs as 31 << 11 | 32 << 5
    // | 1 = 0xFC01, hence the bytes 01, FC. Widening 4 bits to 8 repeats the nibble (4 becomes
    // 0x44), but ARGB4444 to RGB565 fills with zeros: 0xF321 has R 3, G 2, B 1, which become 6, 8
    // and 2, or 0x3102.
    const Row kRows[] = {
        {kTexFormatAlpha8, {77}, kTexFormatARGB32, {77, 0, 0, 0}},
        {kTexFormatARGB32, {1, 2, 3, 4}, kTexFormatRGBA32, {2, 3, 4, 1}},
        {kTexFormatARGB32, {1, 2, 3, 4}, kTexFormatBGRA32, {4, 3, 2, 1}},
        {kTexFormatARGB32, {1, 2, 3, 4}, kTexFormatABGR32, {1, 4, 3, 2}},
        {kTexFormatRGBA32, {2, 3, 4, 1}, kTexFormatARGB32, {1, 2, 3, 4}},
        {kTexFormatBGRA32, {4, 3, 2, 1}, kTexFormatABGR32, {1, 4, 3, 2}},
        {kTexFormatRGBA32, {10, 20, 30, 40}, kTexFormatABGR32, {40, 30, 20, 10}},
        // 0x8F00: A4 = 8, R4 = 15 -> A 136, R 255.
        {kTexFormatARGB4444, {0x00, 0x8F}, kTexFormatRGBA32, {255, 0, 0, 136}},
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatRGB24, {255, 255, 255}},
        {kTexFormatRGB565, {0x20, 0x00}, kTexFormatRGB24, {0, 4, 0}}, // G6 = 1 -> 65 >> 4
        {kTexFormatRGB24, {0xFF, 0x80, 0x08}, kTexFormatRGB565, {0x01, 0xFC}},
        {kTexFormatRGB24, {0x10, 0x20, 0x30}, kTexFormatARGB4444, {0x23, 0xF1}},
        {kTexFormatARGB4444, {0x21, 0xF3}, kTexFormatRGB565, {0x02, 0x31}},
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatARGB4444, {0xFF, 0xFF}},
        // Pairs without a direct entry go through ARGB32.
        {kTexFormatAlpha8, {99}, kTexFormatRGBA32, {0, 0, 0, 99}},
        {kTexFormatBGR24, {1, 2, 3}, kTexFormatRGBA4444, {0x0F, 0x00}},
        {kTexFormatRGBA4444, {0x4F, 0x12}, kTexFormatBGR24, {0x44, 0x22, 0x11}},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(ConvertPixel(row.from, row.pixel, row.to), row.expected) << row.from << " -> " << row.to;
}

// Rows long enough to be reordered two vectors and one vector at a time,
// with and without a tail, for vectors of four, eight and sixteen pixels
// (whichever this processor's kernel uses): every pixel as the same pixel
// converted alone.
TEST(ImageBlitter, WordReorderingsOfLongRowsMatchSinglePixels)
{
    const TextureFormat kWords[] = {kTexFormatARGB32, kTexFormatABGR32, kTexFormatBGRA32, kTexFormatRGBA32};
    constexpr int kHeight = 3;
    for (int width : {3, 7, 8, 15, 16, 21, 31, 32, 47, 48, 63, 600})
        for (TextureFormat from : kWords)
            for (TextureFormat to : kWords)
            {
                if (from == to)
                    continue;
                std::vector<uint8_t> pixels(4 * width * kHeight);
                // The factor 37 is odd, so the bytes repeat only after 256 of them, or 64 pixels.
                // A pixel taken from a nearby place, or a swapped channel, therefore shows as a
                // difference.
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = uint8_t(i * 37 + 11);
                std::vector<uint8_t> out(pixels.size(), 0xCD);
                ImageReference source(width, kHeight, 4 * width, from, pixels.data());
                ImageReference destination(width, kHeight, 4 * width, to, out.data());
                BlitImagePixels(source, destination, kBlitCopy);
                // Every pixel is checked, so a mistake where the vector loop hands over to the
                // tail is found as well as one inside it.
                for (int p = 0; p < width * kHeight; ++p)
                {
                    const std::vector<uint8_t> alone =
                        ConvertPixel(from, {pixels.begin() + 4 * p, pixels.begin() + 4 * p + 4}, to);
                    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4 * p, out.begin() + 4 * p + 4), alone)
                        << "formats " << from << " -> " << to << ", width " << width << ", pixel " << p;
                }
            }
}

TEST(ImageBlitter, LuminanceOfWhiteIs254)
{
    // The luminance format lives only inside blits: run its span converters directly.
    uint8_t white[3] = {255, 255, 255};
    uint8_t grey = 0;
    // The destination pointer comes first in the job and the source second.
    PixelSpanJob job{&grey, white, nullptr, 1, 0, 0, 0, 1};
    GetImageSpanConverter(kTexFormatRGB24, kTexFormatLuminance8, kPixelSpanConvert)(job);
    EXPECT_EQ(grey, 254);
    EXPECT_EQ(Blitter::Luminance(255, 255, 255), 254);
    uint8_t argb[4] = {};
    PixelSpanJob back{argb, &grey, nullptr, 1, 0, 0, 0, 1};
    GetImageSpanConverter(kTexFormatLuminance8, kTexFormatARGB32, kPixelSpanConvert)(back);
    // The grey value is copied to red, green and blue and alpha becomes 255, so white does not
    // survive the round trip: it returns as 254.
    EXPECT_EQ((std::vector<uint8_t>(argb, argb + 4)), (std::vector<uint8_t>{255, 254, 254, 254}));
}

TEST(ImageBlitter, FloatConversions)
{
    // One channel: the others become 255 in bytes and 1 in floats.
    float value = 1.5f;
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    // 1.5 is clamped to 255. ARGB32 stores alpha first, so the red value is the second byte.
    EXPECT_EQ(ConvertPixel(kTexFormatRFloat, bytes, kTexFormatARGB32),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    value = 0.5f;
    std::memcpy(bytes.data(), &value, 4);
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(ConvertPixel(kTexFormatRFloat, bytes, kTexFormatARGB32),
              (std::vector<uint8_t>{255, 128, 255, 255}));
    EXPECT_EQ(ConvertPixel(kTexFormatRFloat, bytes, kTexFormatRGB24), (std::vector<uint8_t>{128, 255, 255}));
    value = std::nanf(""); // not a number converts as 0
    std::memcpy(bytes.data(), &value, 4);
    EXPECT_EQ(ConvertPixel(kTexFormatRFloat, bytes, kTexFormatARGB32),
              (std::vector<uint8_t>{255, 0, 255, 255}));

    // The source bytes are A 255, R 0, G 51, B 255, and the floats come out in the order R, G, B,
    // A. The factor is close to 1/255, so 51 becomes about 0.2.
    std::vector<uint8_t> rgba = ConvertPixel(kTexFormatARGB32, {255, 0, 51, 255}, kTexFormatRGBAFloat);
    float out[4];
    std::memcpy(out, rgba.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(out[2], 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(out[3], 255 * 0.003921569f);

    // RGBAHalf -> ARGBFloat reorders by name; RHalf -> RGFloat fills G with 1.
    std::vector<uint8_t> half = {0x00, 0x3C, 0x00, 0xBC, 0x00, 0x38, 0x00, 0x00}; // 1, -1, 0.5, 0
    std::vector<uint8_t> argb = ConvertPixel(kTexFormatRGBAHalf, half, kTexFormatARGBFloat);
    std::memcpy(out, argb.data(), 16);
    // Alpha, the last half in the source, comes first here. The -1 shows that float to float
    // conversion does not clamp.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], -1.0f);
    EXPECT_EQ(out[3], 0.5f);
    std::vector<uint8_t> rg = ConvertPixel(kTexFormatRHalf, {0x00, 0x38}, kTexFormatRGFloat);
    std::memcpy(out, rg.data(), 8);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 1.0f);
}

TEST(ImageBlitter, FloatToHalfRounds)
{
    struct Row
    {
        float value;
        uint16_t half;
    };
    // 65504 is the largest finite half. 65520 lies midway between it and 65536 and rounds up to
    // infinity. 1.00048828125 is 1 + 2^-11, midway between 0x3C00 and 0x3C01, and also goes up,
    // where rounding to even would give 0x3C00. The smallest subnormal, 2^-24, gives 1 and the
    // smallest normal, 2^-14, gives 0x0400. Values too small for a half become plain 0, and the
    // sign is lost, for -0.0 too.
    const Row kRows[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {-65520.0f, 0xFC00},
        {1e-8f, 0},
        {-1e-8f, 0},
        {0.0f, 0},
        {-0.0f, 0},
        {5.9604645e-8f, 1},
        {6.1035156e-5f, 0x0400},
        {1.00048828125f, 0x3C01},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(Blitter::FloatToHalf(FloatBits(row.value)), row.half) << row.value;
    // Infinity and a quiet NaN are passed as bit patterns, and each keeps its kind in the half
    // format.
    EXPECT_EQ(Blitter::FloatToHalf(0x7F800000u), 0x7C00);
    EXPECT_EQ(Blitter::FloatToHalf(0x7FC00000u), 0x7E00);
    // The sign survives the half -> float table.
    EXPECT_EQ(Blitter::HalfToFloat(0xBC00), -1.0f);
    // 0x3555 has exponent 13 and mantissa 341, so its value is (1 + 341/1024) / 4 =
    // 0.333251953125. The two lines after it are the smallest subnormal with either sign.
    EXPECT_EQ(Blitter::HalfToFloat(0x3555), 0.333251953125f);
    EXPECT_EQ(Blitter::HalfToFloat(0x0001), 5.9604645e-8f);
    EXPECT_EQ(Blitter::HalfToFloat(0x8001), -5.9604645e-8f);
}

// Packed images convert as one run of pixels; rows with bytes between them,
// or wider on one side, are converted row by row: each pixel of the common
// rectangle as converted alone, and nothing else written.
TEST(ImageBlitter, RowsWithGapsOrOfDifferentWidthsConvertOnlyTheirPixels)
{
    struct Row
    {
        TextureFormat from, to;
        int sourceWidth, destinationWidth, sourceGap, destinationGap;
    };
    // The gaps are in bytes and the widths in pixels. The rows cover packed images, a gap on
    // either side or on both, and a source wider or narrower than the destination.
    const Row kRows[] = {
        {kTexFormatRGBA32, kTexFormatARGB32, 37, 37, 0, 0},
        {kTexFormatRGBA32, kTexFormatARGB32, 37, 37, 0, 12},
        {kTexFormatRGBA32, kTexFormatARGB32, 37, 37, 8, 0},
        {kTexFormatRGBA32, kTexFormatARGB32, 40, 33, 0, 0},
        {kTexFormatRGBA32, kTexFormatARGB32, 33, 40, 0, 0},
        {kTexFormatRGB24, kTexFormatARGB32, 37, 37, 0, 0},
        {kTexFormatRGB24, kTexFormatARGB32, 37, 37, 2, 4},
        {kTexFormatAlpha8, kTexFormatRGBA32, 35, 30, 0, 0},
        {kTexFormatARGB32, kTexFormatRGB565, 21, 21, 0, 0},
    };
    constexpr int kHeight = 4;
    for (const Row& row : kRows)
    {
        const int fromBytes = GetBytesPerPixel(row.from);
        const int toBytes = GetBytesPerPixel(row.to);
        const int sourceRow = row.sourceWidth * fromBytes + row.sourceGap;
        const int destinationRow = row.destinationWidth * toBytes + row.destinationGap;
        std::vector<uint8_t> pixels(size_t(sourceRow) * kHeight);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 29 + 5);
        std::vector<uint8_t> out(size_t(destinationRow) * kHeight, 0xCD);
        ImageReference source(row.sourceWidth, kHeight, sourceRow, row.from, pixels.data());
        ImageReference destination(row.destinationWidth, kHeight, destinationRow, row.to, out.data());
        BlitImagePixels(source, destination, kBlitCopy);

        // Only this many pixels per row may be converted; whatever lies to the right of them must
        // still hold 0xCD.
        const int width = std::min(row.sourceWidth, row.destinationWidth);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < destinationRow / toBytes + 1; ++x)
            {
                // The check walks the whole destination row, gap included, in steps of one pixel.
                // With width 37 and a gap of 12 a row has 160 bytes: x 0 to 36 are compared with
                // converted pixels, 37 to 39 with the marker, and x 40 leaves the loop. Clipping
                // the end to the row would handle a gap that is not a whole number of pixels.
                const size_t at = size_t(y) * destinationRow + size_t(x) * toBytes;
                const size_t end = std::min(at + size_t(toBytes), size_t(y + 1) * destinationRow);
                if (at >= size_t(y + 1) * destinationRow)
                    break;
                std::vector<uint8_t> expected(end - at, 0xCD);
                if (x < width)
                {
                    const auto first = pixels.begin() + y * sourceRow + x * fromBytes;
                    expected = ConvertPixel(row.from, {first, first + fromBytes}, row.to);
                }
                EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(at), out.begin() + long(end)), expected)
                    << row.from << " -> " << row.to << " widths " << row.sourceWidth << ", "
                    << row.destinationWidth << " gaps " << row.sourceGap << ", " << row.destinationGap
                    << " at " << x << ", " << y;
            }
    }
}

TEST(ImageBlitter, SameFormatAndSizeIsARowCopyInEveryMode)
{
    // With equal sizes even the scaling modes must not resample: all 18 bytes come out unchanged.
    for (int mode : {kBlitCopy, kBlitNearestScale, kBlitBilinearScale})
    {
        Image source(3, 2, kTexFormatRGB24);
        for (int i = 0; i < 18; ++i)
            source.GetImageData()[i] = uint8_t(i * 7);
        Image destination(3, 2, kTexFormatRGB24);
        destination.BlitImage(source, BlitMode(mode));
        EXPECT_EQ(std::memcmp(source.GetImageData(), destination.GetImageData(), 18), 0) << mode;
    }
}

TEST(ImageBlitter, CopyOfDifferentSizesCoversTheCommonRectangle)
{
    // The common rectangle is 2 wide and 3 high, so the source's third column is dropped and the
    // destination's fourth row is left alone. Alpha is the first byte of an ARGB32 pixel and a
    // destination row is 8 bytes, so d[20] is the alpha of pixel (1, 2), which is source value 8.
    Image source(3, 3, kTexFormatAlpha8);
    Fill(source, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Image destination(2, 4, kTexFormatARGB32);
    std::memset(destination.GetImageData(), 0xEE, 32);
    destination.BlitImage(source, kBlitCopy);
    const uint8_t* d = destination.GetImageData();
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[4], 2);
    EXPECT_EQ(d[8], 4);
    EXPECT_EQ(d[20], 8);
    EXPECT_EQ(d[24], 0xEE); // row 3 is outside the source
}

TEST(ImageBlitter, BilinearEnlargingHitsTheEndsAndShrinkingSamplesCentres)
{
    Image source(4, 1, kTexFormatAlpha8);
    Fill(source, {0, 100, 200, 250});
    Image half(2, 1, kTexFormatAlpha8);
    half.BlitImage(source, kBlitBilinearScale);
    // Shrinking 4 to 2 samples midway between source pixels: (0 + 100) / 2 = 50 and (200 + 250) /
    // 2 = 225.
    EXPECT_EQ(half.GetImageData()[0], 50);
    EXPECT_EQ(half.GetImageData()[1], 225);

    Image wide(7, 1, kTexFormatAlpha8);
    wide.BlitImage(source, kBlitBilinearScale);
    // Enlarging 4 to 7 maps the first and last pixels onto each other, which gives a step of 3/6 =
    // 0.5. Output 2 therefore falls exactly on source pixel 1, and output 6 on pixel 3.
    EXPECT_EQ(wide.GetImageData()[0], 0);
    EXPECT_EQ(wide.GetImageData()[2], 100);
    EXPECT_EQ(wide.GetImageData()[6], 250);

    Image nearest(2, 1, kTexFormatAlpha8);
    nearest.BlitImage(source, kBlitNearestScale);
    // Nearest scaling to half the width takes source pixels 1 and 3, not 0 and 2.
    EXPECT_EQ(nearest.GetImageData()[0], 100);
    EXPECT_EQ(nearest.GetImageData()[1], 250);
}

TEST(ImageBlitter, ScalingAcrossFormatsUsesTheWorkingFormat)
{
    // 2 x 2 RGB24 -> 1 x 1 RGBA32 bilinear: the average, alpha 255.
    Image source(2, 2, kTexFormatRGB24);
    Fill(source, {0, 0, 0, 100, 100, 100, 200, 200, 200, 100, 100, 100});
    Image destination(1, 1, kTexFormatRGBA32);
    destination.BlitImage(source, kBlitBilinearScale);
    const uint8_t* d = destination.GetImageData();
    // (0 + 100 + 200 + 100) / 4 = 100. RGB24 has no alpha, so the result gets 255.
    EXPECT_EQ(d[0], 100);
    EXPECT_EQ(d[3], 255);

    // RGB565 enlarged: the 565 kernel keeps its fields apart.
    Image packed(2, 1, kTexFormatRGB565);
    uint16_t pixels[2] = {0xF800, 0x001F};
    std::memcpy(packed.GetImageData(), pixels, 4);
    Image bigger(3, 1, kTexFormatRGB565);
    bigger.BlitImage(packed, kBlitBilinearScale);
    uint16_t out[3];
    std::memcpy(out, bigger.GetImageData(), 6);
    EXPECT_EQ(out[0], 0xF800);
    // The middle pixel is halfway between pure red and pure blue: 31 / 2 is cut to 15 in both
    // fields. Green must stay 0, which it would not if bits of red spilled down into it.
    EXPECT_EQ(out[1], (15 << 11) | 15);
    EXPECT_EQ(out[2], 0x001F);

    // Nearest between formats: converted rows cached and reused.
    Image tall(1, 2, kTexFormatARGB32);
    // Each of the two source pixels fills two columns and two rows of the result, and its leading
    // alpha byte is dropped.
    Fill(tall, {255, 10, 20, 30, 255, 40, 50, 60});
    Image stretched(2, 4, kTexFormatRGB24);
    stretched.BlitImage(tall, kBlitNearestScale);
    const uint8_t* s = stretched.GetImageData();
    EXPECT_EQ((std::vector<uint8_t>(s, s + 24)),
              (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30,
                                    40, 50, 60, 40, 50, 60, 40, 50, 60, 40, 50, 60}));
}

TEST(ImageBlitter, FloatScaling)
{
    Image source(2, 1, kTexFormatRGBAFloat);
    float pixels[8] = {0, 0, 0, 0, 1, 2, 3, 4};
    std::memcpy(source.GetImageData(), pixels, 32);
    Image destination(3, 1, kTexFormatRGBAFloat);
    destination.BlitImage(source, kBlitNearestScale); // always bilinear
    float out[12];
    std::memcpy(out, destination.GetImageData(), 48);
    // Red of the middle pixel is halfway between 0 and 1, although nearest was asked for. out[11]
    // is the last pixel's alpha, unchanged from the source.
    EXPECT_EQ(out[4], 0.5f);
    EXPECT_EQ(out[11], 4.0f);

    // A float source scaled into bytes: scaled in float, then converted.
    Image bytes(3, 1, kTexFormatARGB32);
    Image unit(2, 1, kTexFormatRGBAFloat);
    float ones[8] = {0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(unit.GetImageData(), ones, 32);
    bytes.BlitImage(unit, kBlitBilinearScale);
    // Both source alphas are 1, so the middle pixel stays opaque; its red is 0.5 and converts to
    // 128.
    EXPECT_EQ(bytes.GetImageData()[4], 255); // alpha
    EXPECT_EQ(bytes.GetImageData()[5], 128);
}

TEST(ImageBlitter, UnsupportedFloatScalingLogsAndChangesNothing)
{
    struct Row
    {
        TextureFormat from, to;
        const char* message;
    };
    // Being equal is not enough: half and one-channel float formats are refused even when source
    // and destination match. Two four-channel float formats that differ get the other message.
    const Row kRows[] = {
        {kTexFormatRGBAHalf, kTexFormatRGBAHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRFloat, kTexFormatRFloat,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
        {kTexFormatRGBAHalf, kTexFormatRGBAFloat,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatARGBFloat, kTexFormatRGBAFloat,
         "Bilinear floating-point blitter is not supported for different pixel formats"},
        {kTexFormatRGBA32, kTexFormatRHalf,
         "Bilinear floating-point blitter is only supported for RGBA float formats"},
    };
    for (const Row& row : kRows)
    {
        // Created anew for each row, so the count covers this blit alone and the message has to
        // appear exactly once.
        ReportCapture capture;
        Image source(4, 4, row.from);
        std::memset(source.GetImageData(), 0x11, size_t(source.GetRowBytes()) * 4);
        Image destination(2, 2, row.to);
        std::memset(destination.GetImageData(), 0x77, size_t(destination.GetRowBytes()) * 2);
        destination.BlitImage(source, kBlitBilinearScale);
        EXPECT_EQ(capture.CountContaining(row.message), 1) << row.from << " -> " << row.to;
        for (int i = 0; i < destination.GetRowBytes() * 2; ++i)
            ASSERT_EQ(destination.GetImageData()[i], 0x77);
    }
}

TEST(ImageBlitter, ScalingBeyondTheFixedPointRangeChangesNothing)
{
    // The limit concerns the size of the source: the destination is tiny, yet the scaled blit
    // leaves its 1 in place. The same pair then works as an unscaled copy, which writes the 9.
    Image source(32768, 1, kTexFormatAlpha8);
    std::memset(source.GetImageData(), 9, 32768);
    Image destination(2, 1, kTexFormatAlpha8);
    Fill(destination, {1, 1});
    destination.BlitImage(source, kBlitBilinearScale);
    EXPECT_EQ(destination.GetImageData()[0], 1);
    destination.BlitImage(source, kBlitCopy); // unscaled copies are fine
    EXPECT_EQ(destination.GetImageData()[0], 9);
}

TEST(ImageBlitter, BlitAtPositionClipsToTheDestination)
{
    Image source(3, 3, kTexFormatAlpha8);
    Fill(source, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Image destination(3, 3, kTexFormatAlpha8);
    std::memset(destination.GetImageData(), 0, 9);
    // With the source moved by -2 on both axes only its last pixel, 9, still lands inside, at (0,
    // 0).
    destination.BlitImageAt(source, -2, -2);
    EXPECT_EQ((std::vector<uint8_t>(destination.GetImageData(), destination.GetImageData() + 9)),
              (std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0, 0}));
    destination.BlitImageAt(source, 2, 1);
    // At (2, 1) the source's first column falls on the destination's last: value 1 goes to index 1
    // * 3 + 2 = 5 and value 4 to index 8.
    EXPECT_EQ(destination.GetImageData()[5], 1);
    EXPECT_EQ(destination.GetImageData()[8], 4);
    destination.BlitImageAt(source, 5, 0); // entirely outside
    EXPECT_EQ(destination.GetImageData()[1], 0);
}

TEST(ImageBlitter, ClearWritesOnlyTheMaskedChannels)
{
    Image rgb(2, 1, kTexFormatRGB24);
    Fill(rgb, {1, 2, 3, 4, 5, 6});
    // RGB24 has no alpha channel, so a mask of alpha alone changes nothing.
    rgb.ClearImage(ColorRGBA(9, 9, 9, 9), kImageChannelAlpha);
    EXPECT_EQ(rgb.GetImageData()[0], 1);
    rgb.ClearImage(ColorRGBA(7, 8, 9, 0), kImageChannelColor);
    EXPECT_EQ((std::vector<uint8_t>(rgb.GetImageData(), rgb.GetImageData() + 6)),
              (std::vector<uint8_t>{7, 8, 9, 7, 8, 9}));

    Image argb(1, 1, kTexFormatARGB4444);
    // The word is 0x1234, with alpha 1 in the top nibble. The colour mask keeps that alpha and
    // replaces the rest with the high nibbles of F0, 80 and 10, which gives 0x1F81.
    Fill(argb, {0x34, 0x12});
    argb.ClearImage(ColorRGBA(0xF0, 0x80, 0x10, 0xFF), kImageChannelColor);
    uint16_t word;
    std::memcpy(&word, argb.GetImageData(), 2);
    EXPECT_EQ(word, 0x1F81);

    // The capture has to exist before the clear that logs.
    ReportCapture capture;
    Image floats(1, 1, kTexFormatRGBAHalf);
    floats.ClearImage(ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(capture.CountContaining("Clearing float images not supported in player"), 1);
}

TEST(ImageBlitter, FlipSwapsRows)
{
    Image one(2, 1, kTexFormatRGB24);
    Fill(one, {1, 2, 3, 4, 5, 6});
    one.FlipImageY();
    // A single row has no partner to swap with and stays as it was.
    EXPECT_EQ(one.GetImageData()[0], 1);

    Image three(1, 3, kTexFormatRHalf);
    Fill(three, {1, 2, 3, 4, 5, 6});
    three.FlipImageY();
    // Rows move as whole units: the two bytes of each pixel keep their order, and the middle row
    // of an odd height stays in place.
    EXPECT_EQ((std::vector<uint8_t>(three.GetImageData(), three.GetImageData() + 6)),
              (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
}
