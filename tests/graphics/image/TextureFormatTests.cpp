/*
 * Checks the texture format queries against expectations written as plain format numbers, so that
 * renumbering the enum or changing a predicate shows up as a failure. Range and Join build sets of
 * accepted numbers, and ExpectPredicate compares a predicate with such a set over the whole enum,
 * which tests rejected numbers as well as accepted ones. The remaining cases cover byte sizes,
 * block sizes, minimum dimensions, channel layouts, mip selection and render texture formats.
 */
#include <gtest/gtest.h>

#include <set>

#include "runtime/graphics/image/TextureFormat.h"

namespace
{
// Both ends are included; a first greater than last gives an empty set.
std::set<int> Range(int first, int last)
{
    std::set<int> values;
    for (int i = first; i <= last; ++i)
        values.insert(i);
    return values;
}

// Parts may overlap, since the set keeps each number once.
std::set<int> Join(std::initializer_list<std::set<int>> parts)
{
    std::set<int> all;
    for (const std::set<int>& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

// Walks 0..61 and 1000 and compares a predicate with the set of numbers it must accept.
void ExpectPredicate(bool (*predicate)(TextureFormat), const std::set<int>& accepted, const char* name)
{
    for (int f = 0; f < kTexFormatTotalCount; ++f)
        EXPECT_EQ(predicate(TextureFormat(f)), accepted.count(f) == 1) << name << " of " << f;
    // This format is numbered 1000, far beyond the end of the loop, so it needs a check of its
    // own.
    EXPECT_EQ(predicate(kTexFormatABGR32), accepted.count(1000) == 1) << name << " of 1000";
}
} // namespace

TEST(TextureFormat, PredicatesAcceptTheirFormatNumbers)
{
    // The gaps matter: 23 to 29 and 37 to 40 are rejected, although some of them still have a byte
    // size or count as compressed.
    ExpectPredicate(IsValidTextureFormat, Join({Range(1, 22), Range(30, 36), Range(41, 61)}), "valid");
    // 28 and 29 are accepted here but not by the validity check above, so compressed does not
    // imply valid.
    ExpectPredicate(IsCompressedTextureFormat, Join({Range(10, 12), Range(28, 36), Range(41, 59)}),
                    "compressed");
    ExpectPredicate(HasAlphaTextureFormat,
                    Join({{1, 2, 4, 5, 6, 9, 11, 12, 13, 14, 17, 20, 31, 33, 36, 46, 47}, Range(54, 59)}),
                    "alpha");
    ExpectPredicate(IsHalfTextureFormat, Range(15, 17), "half");
    ExpectPredicate(IsFloatTextureFormat, {6, 18, 19, 20, 23}, "float");
    // Of the six sets only this one contains 1000, so the other five predicates must reject that
    // format.
    ExpectPredicate(IsPixelTextureFormat, Join({Range(1, 8), Range(13, 21), {23, 1000}}), "pixel");
}

TEST(TextureFormat, BytesPerPixelTable)
{
    // clang-format off
    const int kExpected[kTexFormatTotalCount] = {
        0, 1, 2, 3, 4, 4, 16, 2, 3, 2,   // 0-9
        0, 0, 0, 2, 4, 2, 4, 8, 4, 8,    // 10-19
        16, 2, 0, 12, 0, 0, 0, 0, 0, 0,  // 20-29
    };
    // clang-format on
    for (int f = 0; f < kTexFormatTotalCount; ++f)
    {
        // Numbers from 30 up are expected to be 0: they have no whole number of bytes per pixel.
        EXPECT_EQ(GetBytesPerPixel(TextureFormat(f)), f < 30 ? kExpected[f] : 0) << f;
        // The odd width shows that rows are not padded: 7 pixels of 3 bytes are 21 bytes, not 24.
        EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, TextureFormat(f)), 7 * GetBytesPerPixel(TextureFormat(f)));
    }
    EXPECT_EQ(GetBytesPerPixel(kTexFormatABGR32), 4);
    EXPECT_EQ(GetMaxBytesPerPixel(), 16);
    EXPECT_EQ(GetUncompressedBytesPerPixel(kTexFormatRGBA32), 4);
    // A compressed format gives 0 here, so a caller must not divide by the result or size a buffer
    // from it unchecked.
    EXPECT_EQ(GetUncompressedBytesPerPixel(kTexFormatDXT1), 0);
    // Conversion-only and compressed-but-refused formats.
    EXPECT_EQ(GetBytesPerPixel(kTexFormatRGBFloat), 12);
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatRGBFloat));
    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatCrunchDXT1));
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatCrunchDXT5));
}

TEST(TextureFormat, BlockSizeAndMinimumDimension)
{
    for (int f = 0; f < kTexFormatTotalCount; ++f)
    {
        // Only the 4 x 4 block formats named here report 4. Numbers 30 to 33 and 48 to 59 are
        // compressed too but report 1.
        bool block4 = (f >= 10 && f <= 12) || (f >= 34 && f <= 36) || (f >= 41 && f <= 47);
        EXPECT_EQ(GetTextureFormatBlockSize(TextureFormat(f)), block4 ? 4 : 1) << f;
        // The minimum can exceed the block size: 30 and 31 need 16 pixels and 32 and 33 need 8,
        // while their block size is reported as 1.
        int minimum = 1;
        if (f == 30 || f == 31)
            minimum = 16;
        else if (f == 32 || f == 33)
            minimum = 8;
        else if ((f >= 10 && f <= 12) || (f >= 34 && f <= 47 && !(f >= 37 && f <= 40)))
            minimum = 4;
        EXPECT_EQ(GetMinimumTextureDimension(TextureFormat(f)), minimum) << f;
    }
}

TEST(TextureFormat, LayoutDescriptors)
{
    struct Row
    {
        TextureFormat format;
        // Value 1 is the pixel size in bytes. From value 5 on come four groups of bit count, shift
        // and mask, for alpha, red, green and blue. The mask follows from the other two: green of
        // RGB565 has 6 bits at shift 5, so 63 << 5 = 0x7E0. A channel the format lacks is three
        // zeros.
        int32_t values[17];
    };
    // clang-format off
    const Row kRows[] = {
        {kTexFormatAlpha8,    {1, 1, 0, 0, 0,  8, 0, 0xFF,  0, 0, 0,  0, 0, 0,  0, 0, 0}},
        {kTexFormatARGB4444,  {1, 2, 0, 0, 0,  4, 12, 0xF000,  4, 8, 0xF00,  4, 4, 0xF0,  4, 0, 0xF}},
        {kTexFormatARGB32,    {1, 4, 0, 0, 0,  8, 0, 0xFF,  8, 8, 0xFF00,  8, 16, 0xFF0000,  8, 24, int32_t(0xFF000000)}},
        {kTexFormatRGB565,    {1, 2, 0, 0, 0,  0, 0, 0,  5, 11, 0xF800,  6, 5, 0x7E0,  5, 0, 0x1F}},
        {kTexFormatARGBFloat, {256, 16, 0, 0, 0,  1, 0, 1,  1, 1, 2,  1, 2, 4,  1, 3, 8}},
        {kTexFormatRGBAHalf,  {65536, 8, 0, 0, 0,  1, 3, 8,  1, 0, 1,  1, 1, 2,  1, 2, 4}},
        {kTexFormatRGFloat,   {256, 8, 0, 0, 0,  0, 0, 0,  1, 0, 1,  1, 1, 2,  0, 0, 0}},
        {kTexFormatABGR32,    {1, 4, 0, 0, 0,  8, 0, 0xFF,  8, 24, int32_t(0xFF000000),  8, 16, 0xFF0000,  8, 8, 0xFF00}},
        // RGBA32 and every number without a row of its own.
        {kTexFormatRGBA32,    {1, 4, 0, 0, 0,  8, 24, int32_t(0xFF000000),  8, 0, 0xFF,  8, 8, 0xFF00,  8, 16, 0xFF0000}},
        {kTexFormatDXT5,      {1, 4, 0, 0, 0,  8, 24, int32_t(0xFF000000),  8, 0, 0xFF,  8, 8, 0xFF00,  8, 16, 0xFF0000}},
    };
    // clang-format on
    for (const Row& row : kRows)
    {
        // Reads the descriptor as 17 consecutive 32-bit values, so adding, resizing or reordering
        // a field in it changes what each index below means.
        const int32_t* values = reinterpret_cast<const int32_t*>(&GetTextureFormatLayout(row.format));
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(values[i], row.values[i]) << "format " << row.format << " value " << i;
    }
}

TEST(TextureFormat, MipLevelForSizeRatio)
{
    // The width ratio 8 asks for level 3 and the height ratio 4 for level 2; the larger one wins.
    EXPECT_EQ(MipLevelForSizeRatio(512, 256, 64, 64), 3);
    // A source smaller than the target stays at level 0 instead of going negative.
    EXPECT_EQ(MipLevelForSizeRatio(64, 64, 128, 128), 0);
    // The height ratio 10 is not a power of two; it lies between 8 and 16 and gives level 3.
    EXPECT_EQ(MipLevelForSizeRatio(100, 1000, 100, 100), 3);
}

TEST(TextureFormat, RenderTexturePredicates)
{
    for (int f = 0; f < kRTFormatCount; ++f)
    {
        RenderTextureFormat format = RenderTextureFormat(f);
        EXPECT_EQ(IsDepthRTFormat(format), f == 1 || f == 3) << f;
        // Both depth formats, 1 and 3, are in this set too, while it shares no number with the
        // float set below.
        EXPECT_EQ(RTFormatNeedsHalfFilterSupport(format), f == 1 || f == 2 || f == 3 || f == 13 || f == 15)
            << f;
        EXPECT_EQ(IsFloatRTFormat(format), f == 11 || f == 12 || f == 14) << f;
    }
}
