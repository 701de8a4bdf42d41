#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/metal/MetalDevice.h"

// The stand-in's BC1-BC3 decoder against blocks worked out by hand.
namespace
{
using Texel = std::vector<uint8_t>;

Texel At(const std::vector<uint8_t>& image, size_t rowBytes, int x, int y)
{
    const uint8_t* p = image.data() + size_t(y) * rowBytes + size_t(x) * 4;
    return Texel(p, p + 4);
}

// Row y of a 4 x 4 block's texels as RGBA.
std::vector<Texel> Row(const std::vector<uint8_t>& image, size_t rowBytes, int y, int x0 = 0)
{
    std::vector<Texel> row;
    for (int x = x0; x < x0 + 4; ++x)
        row.push_back(At(image, rowBytes, x, y));
    return row;
}

const Texel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
} // namespace

TEST(MetalBlockDecode, BC1BlocksOfFourAndOfThreeColoursAndTheirEndPoints)
{
    // Block 0: red over blue (four colours: thirds between them); block 1:
    // blue under red (three colours: the middle, then transparent black);
    // every row takes indices 0, 1, 2, 3 from left to right.
    const uint8_t blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4,
                                0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<uint8_t> image(8 * 4 * 4, 0xEE);
    ASSERT_TRUE(
        MetalDecodeBlockImage(kMTLPixelFormatBC1_RGBA, 8, 4, blocks, sizeof(blocks), image.data(), 32));
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(Row(image, 32, y), (std::vector<Texel>{kRed, kBlue, {170, 0, 85, 255}, {85, 0, 170, 255}}));
        EXPECT_EQ(Row(image, 32, y, 4), (std::vector<Texel>{kBlue, kRed, {128, 0, 128, 255}, {0, 0, 0, 0}}));
    }
    // 565 end points widen by repeating their top bits: (16, 32, 8) is
    // (132, 130, 66).
    const uint8_t grey[8] = {0x08, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_TRUE(MetalDecodeBlockImage(kMTLPixelFormatBC1_RGBA_sRGB, 4, 4, grey, 8, image.data(), 16));
    EXPECT_EQ(At(image, 16, 3, 3), (Texel{132, 130, 66, 255}));
}

TEST(MetalBlockDecode, BC2TakesItsFourBitAlphasAndAlwaysFourColours)
{
    // Alphas 0..15 in texel order; the colour half (blue under red) still
    // has four colours.
    const uint8_t block[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                               0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<uint8_t> image(4 * 4 * 4);
    ASSERT_TRUE(MetalDecodeBlockImage(kMTLPixelFormatBC2_RGBA, 4, 4, block, sizeof(block), image.data(), 16));
    const uint8_t colors[4][3] = {{0, 0, 255}, {255, 0, 0}, {85, 0, 170}, {170, 0, 85}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t alpha = uint8_t((y * 4 + x) * 17);
            EXPECT_EQ(At(image, 16, x, y), (Texel{colors[x][0], colors[x][1], colors[x][2], alpha}))
                << x << "," << y;
        }
}

TEST(MetalBlockDecode, BC3InterpolatesEightOrSixAlphas)
{
    // Indices 0..7 twice over; end points 200 over 100 give six alphas
    // between them, 100 under 200 four, then 0 and 255. White colours.
    const uint8_t eight[16] = {200,  100,  0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA,
                               0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const uint8_t six[16] = {100,  200,  0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA,
                             0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const struct
    {
        const uint8_t* block;
        uint8_t alphas[8];
    } cases[] = {
        {eight, {200, 100, 186, 171, 157, 143, 129, 114}},
        {six, {100, 200, 120, 140, 160, 180, 0, 255}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> image(4 * 4 * 4);
        ASSERT_TRUE(MetalDecodeBlockImage(kMTLPixelFormatBC3_RGBA, 4, 4, c.block, 16, image.data(), 16));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(At(image, 16, i % 4, i / 4), (Texel{255, 255, 255, c.alphas[i % 8]})) << i;
    }
}

TEST(MetalBlockDecode, SmallImagesClipAndShortDataDecodesFromZeros)
{
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // A 2 x 2 level of one block writes its 2 x 2 texels and nothing past
    // them in rows of 12 bytes.
    std::vector<uint8_t> image(12 * 3, 0xEE);
    ASSERT_TRUE(MetalDecodeBlockImage(kMTLPixelFormatBC1_RGBA, 2, 2, red, 8, image.data(), 12));
    EXPECT_EQ(At(image, 12, 1, 1), kRed);
    EXPECT_EQ(At(image, 12, 2, 0), (Texel{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(At(image, 12, 0, 2), (Texel{0xEE, 0xEE, 0xEE, 0xEE}));
    // Two blocks wide with one block of data: the second is all zero bytes,
    // opaque black.
    std::vector<uint8_t> wide(8 * 4 * 4, 0xEE);
    ASSERT_TRUE(MetalDecodeBlockImage(kMTLPixelFormatBC1_RGBA, 8, 4, red, 8, wide.data(), 32));
    EXPECT_EQ(At(wide, 32, 3, 3), kRed);
    EXPECT_EQ(At(wide, 32, 4, 0), (Texel{0, 0, 0, 255}));
    // Another format, or rows too short, write nothing.
    std::vector<uint8_t> untouched(64, 0xEE);
    EXPECT_FALSE(MetalDecodeBlockImage(kMTLPixelFormatRGBA8Unorm, 4, 4, red, 8, untouched.data(), 16));
    EXPECT_FALSE(MetalDecodeBlockImage(kMTLPixelFormatBC1_RGBA, 4, 4, red, 8, untouched.data(), 12));
    EXPECT_EQ(untouched, std::vector<uint8_t>(64, 0xEE));
    EXPECT_EQ(MetalBlockFormatBlockBytes(kMTLPixelFormatBC3_RGBA_sRGB), 16u);
    EXPECT_EQ(MetalBlockFormatBlockBytes(kMTLPixelFormatPVRTC_RGB_4BPP), 0u);
}
