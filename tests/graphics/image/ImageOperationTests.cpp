/*
 * Runs the whole-image operations on tiny images whose results can be worked out by hand:
 * resampling, copying, reformatting, mip generation and padding. Each test fills a source, makes
 * one call and compares raw bytes. Where an operation must stop or leave memory alone, the
 * destination is first filled with a known value, so that a stray write shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/graphics/image/Image.h"

TEST(ImageResample, ScalesThroughTheWorkingFormat)
{
    // A flat colour stays flat whatever the filters do.
    Image source(8, 8, kTexFormatARGB4444);
    // In ARGB4444 this is A 15, R 8, G 12, B 4. A 4-bit value widens by 17, so 8 becomes 136.
    uint16_t pixel = 0xF8C4;
    for (int i = 0; i < 64; ++i)
        std::memcpy(source.GetImageData() + 2 * i, &pixel, 2);
    Image destination(3, 5, kTexFormatRGB565);
    destination.BlitImage(source, kBlitResample);
    uint16_t out;
    // Pixel 7 of the 3 x 5 image is column 1 of row 2, its centre. The expected word is 17 << 11 |
    // 51 << 5 | 8 = 0x8E68.
    std::memcpy(&out, destination.GetImageData() + 2 * 7, 2);
    // 0x8 -> R 136, 0xC -> G 204, 0x4 -> B 68 in 565.
    EXPECT_EQ(out, uint16_t(((136 >> 3) << 11) | ((204 >> 2) << 5) | (68 >> 3)));

    Image rgba(4, 4, kTexFormatRGBA32);
    std::memset(rgba.GetImageData(), 200, 64);
    Image larger(9, 9, kTexFormatRGBA32);
    larger.BlitImage(rgba, kBlitResample);
    // Pixel 40 is row 4, column 4, the centre of the 9 x 9 image.
    EXPECT_EQ(larger.GetImageData()[4 * 40], 200);
}

TEST(ImageResample, AHalfFormatHasNoWorkingFormat)
{
    Image source(4, 4, kTexFormatRHalf);
    std::memset(source.GetImageData(), 0x3C, 32);
    Image destination(2, 2, kTexFormatRHalf);
    std::memset(destination.GetImageData(), 0, 8);
    // With no working format to go through, the blit must leave the destination as it was. The
    // source bytes are not zero, so a copy would show.
    destination.BlitImage(source, kBlitResample);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(destination.GetImageData()[i], 0);
}

TEST(Image, AssignFromAndReformat)
{
    Image source(2, 1, kTexFormatARGB32);
    uint8_t pixels[8] = {255, 1, 2, 3, 255, 4, 5, 6};
    std::memcpy(source.GetImageData(), pixels, 8);
    Image copy;
    copy.AssignFrom(source);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(std::memcmp(copy.GetImageData(), pixels, 8), 0);
    // Assigning an image to itself must keep its pixels, since the reformat below reads them.
    copy.AssignFrom(copy);
    EXPECT_EQ(copy.GetWidth(), 2);

    copy.ReformatImage(2, 1, kTexFormatRGB24);
    EXPECT_EQ(copy.GetRowBytes(), 6);
    EXPECT_EQ((std::vector<uint8_t>(copy.GetImageData(), copy.GetImageData() + 6)),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // Doubling the width by nearest scaling takes source columns 0, 0, 1, 1.
    copy.ReformatImage(4, 1, kTexFormatRGB24, kBlitNearestScale);
    EXPECT_EQ((std::vector<uint8_t>(copy.GetImageData(), copy.GetImageData() + 12)),
              (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
}

TEST(CreateMipMap, FillsEveryLevelOfAChain)
{
    // The levels take 4 + 2 + 1 bytes; the 16 after them are filler that must stay 0xEE.
    std::vector<uint8_t> chain(4 + 2 + 1 + 16, 0xEE);
    uint8_t level0[4] = {0, 100, 200, 240};
    std::memcpy(chain.data(), level0, 4);
    CreateMipMap(chain.data(), 4, 1, 1, kTexFormatAlpha8);
    // Each level averages pairs of the one before: (0 + 100) / 2 = 50, (200 + 240) / 2 = 220, then
    // (50 + 220) / 2 = 135.
    EXPECT_EQ(chain[4], 50);
    EXPECT_EQ(chain[5], 220);
    EXPECT_EQ(chain[6], 135);
    EXPECT_EQ(chain[7], 0xEE);
}

TEST(CreateMipMap, VolumesAverageSlicePairs)
{
    // 2 x 2 x 3: level 1 is one 1 x 1 slice made of slices 0 and 1; slice 2 is unused.
    std::vector<uint8_t> chain(12 + 1 + 16, 0xEE);
    for (int i = 0; i < 4; ++i)
    {
        chain[size_t(i)] = 10;
        chain[size_t(4 + i)] = 30;
        chain[size_t(8 + i)] = 250;
    }
    CreateMipMap(chain.data(), 2, 2, 3, kTexFormatAlpha8);
    // Eight pixels are averaged: (4 * 10 + 4 * 30) / 8 = 20. Any share of slice 2 would raise the
    // result.
    EXPECT_EQ(chain[12], 20);
    EXPECT_EQ(chain[13], 0xEE);
}

TEST(PadCompressedImage, CopiesBlockRowsAndZeroesTheRest)
{
    // ETC: 8-byte blocks. 8 x 4 source (2 blocks) into 12 x 8 (3 x 2 blocks).
    std::vector<uint8_t> source(16);
    for (int i = 0; i < 16; ++i)
        source[size_t(i)] = uint8_t(i + 1);
    std::vector<uint8_t> destination(48, 0xEE);
    PadCompressedImage(kTexFormatETC_RGB4, source.data(), 8, 4, destination.data(), 12, 8, true);
    // The source's one block row fills bytes 0 to 15. Bytes 16 to 23 are the missing third block,
    // and 24 to 47 the missing second block row.
    EXPECT_EQ(std::memcmp(destination.data(), source.data(), 16), 0);
    for (int i = 16; i < 48; ++i)
        EXPECT_EQ(destination[size_t(i)], 0) << i;

    // ASTC 5 x 5: 16-byte blocks, 5-pixel edge; without zeroing the rest stays.
    std::vector<uint8_t> astc(32, 7);
    std::vector<uint8_t> wide(48, 0xEE);
    PadCompressedImage(kTexFormatASTC_RGBA_5x5, astc.data(), 10, 5, wide.data(), 15, 5, false);
    // The two source blocks end at byte 31, so byte 32 is the first of the block that has no
    // source.
    EXPECT_EQ(wide[31], 7);
    EXPECT_EQ(wide[32], 0xEE);
}

TEST(PadImageEdges, RepeatsTheLastUsedColumnAndRow)
{
    Image image(3, 3, kTexFormatAlpha8);
    uint8_t pixels[9] = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    std::memcpy(image.GetImageData(), pixels, 9);
    // The used area is 2 x 2. Column 1 is repeated to the right and row 1 downwards, so the corner
    // takes the last used pixel, 4.
    PadImageEdges(image, 2, 2);
    EXPECT_EQ((std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 9)),
              (std::vector<uint8_t>{1, 2, 2, 3, 4, 4, 3, 4, 4}));
}
