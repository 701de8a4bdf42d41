/*
 * Feeds hand-built compressed blocks to DecompressTextureImage and compares single pixels with
 * values worked out from the block layouts. Decode is the shared path: it prefills the destination
 * with 0xEE, so a pixel the decoder left alone can be told from a decoded one, and At then reads
 * one pixel back. Repeat lays copies of a block side by side to fill a level. The cases run from
 * warnings and refused formats through ETC, PVRTC and ASTC, and include levels with too few bytes
 * and destinations larger than the level.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "runtime/graphics/image/TextureDecompression.h"
#include "tests/support/ReportCapture.h"

namespace TextureDecompressionTests
{
namespace
{
using Pixel = std::array<uint8_t, 4>;

// Decodes into a destination of dstWidth x dstHeight pixels filled with 0xEE.
std::vector<uint8_t> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& data,
                            int dstWidth, int dstHeight, bool* result = nullptr)
{
    // The size_t cast comes first so the whole product is computed in size_t rather than int.
    std::vector<uint8_t> out(size_t(dstWidth) * dstHeight * 4, 0xEE);
    bool decoded = DecompressTextureImage(format, width, height, 0, data.data(), int64_t(data.size()),
                                          dstWidth, dstHeight, out.data());
    // Callers that only look at pixels leave result null, so a failed decode shows up there as
    // 0xEE bytes.
    if (result != nullptr)
        *result = decoded;
    return out;
}

// pitch is the destination width in pixels, not in bytes, and can differ from the level width.
// With pitch 16, pixel (8, 4) starts at byte (4 * 16 + 8) * 4 = 288.
Pixel At(const std::vector<uint8_t>& image, int pitch, int x, int y)
{
    const uint8_t* p = &image[(size_t(y) * pitch + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& block, int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
        data.insert(data.end(), block.begin(), block.end());
    return data;
}
} // namespace

TEST(TextureDecompression, WarningsByFamily)
{
    struct Row
    {
        TextureFormat format;
        const char* text;
    };
    // The last row is an uncompressed format: it belongs to none of the families, so the message
    // falls back to the format number.
    const Row kRows[] = {
        {kTexFormatDXT1, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {kTexFormatDXT5, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {kTexFormatPVRTC_RGBA4, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {kTexFormatATC_RGBA8, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        {kTexFormatEAC_RG_Signed, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {kTexFormatETC2_RGBA8, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {kTexFormatASTC_RGBA_12x12, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {kTexFormatCrunchDXT1, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        {kTexFormatRGBA32,
         "WARNING: Compressed texture format (4) is not supported, decompressing texture\n"},
    };
    for (const Row& row : kRows)
    {
        // A new capture for each row keeps the exact comparison limited to the text of one
        // warning.
        ReportCapture capture;
        PrintDecompressionWarning(row.format);
        EXPECT_EQ(capture.Console(), row.text);
    }
}

TEST(TextureDecompression, FormatsWithoutADecoderWriteNothing)
{
    std::vector<uint8_t> data(64, 0x5A);
    // The list mixes compressed formats with the uncompressed 4 and the number 0; each of them
    // must be turned down before the first write.
    for (int f : {10, 11, 12, 28, 29, 35, 36, 41, 42, 43, 44, 4, 0})
    {
        // Starts as true so that the false expected below can only come from the call.
        bool result = true;
        std::vector<uint8_t> out = Decode(TextureFormat(f), 4, 4, data, 4, 4, &result);
        EXPECT_FALSE(result) << f;
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE)) << f;
    }
}

TEST(ETCDecoder, IndividualBlock)
{
    // Bytes 0 to 2 hold two four-bit bases per channel, and 8 widens to 8 * 17 = 136. Table 0 with
    // index 0 adds 2, which gives 138 in both sub-blocks.
    std::vector<uint8_t> block = {0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> out = Decode(kTexFormatETC_RGB4, 4, 4, block, 4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(At(out, 4, i % 4, i / 4), (Pixel{138, 138, 138, 255})) << i;
}

TEST(ETCDecoder, ModesOfAnETC2Block)
{
    struct Row
    {
        const char* mode;
        std::vector<uint8_t> block;
        // Indices run down the columns, so pixel (x, y) uses bit x * 4 + y: these four use bits 0,
        // 1, 4 and 5. The high index bit is in bytes 4 and 5, the low one in bytes 6 and 7, each
        // pair big-endian.
        Pixel p00, p01, p10, p11; // pixels (0, 0), (0, 1), (1, 0), (1, 1)
    };
    // Bit 1 of byte 3 is set in all four blocks, so the mode depends on whether a five-bit base
    // plus its signed three-bit delta leaves 0..31. Red 31 + 3 selects T, green 31 + 1 selects H,
    // blue 31 + 1 selects planar, and no overflow means differential.
    const Row kRows[] = {
        // Flipped sub-blocks of tables 1 and 2, bases (132, 66, 0) and (123, 82, 0).
        {"differential",
         {0x87, 0x42, 0x00, 0x2B, 0x00, 0x01, 0x00, 0x05},
         {115, 49, 0, 255},
         {137, 71, 5, 255},
         {137, 71, 5, 255},
         {137, 71, 5, 255}},
        // Paint colours (255, 0, 0), (0, 136, 0) + 6, itself, - 6.
        {"T",
         {0xFB, 0x00, 0x08, 0x03, 0x00, 0x30, 0x00, 0x22},
         {255, 0, 0, 255},
         {6, 142, 6, 255},
         {0, 136, 0, 255},
         {0, 130, 0, 255}},
        // Colours (136, 17, 170) and black, distance 6.
        {"H",
         {0x40, 0xF9, 0x00, 0x02, 0x00, 0x30, 0x00, 0x22},
         {142, 23, 176, 255},
         {130, 11, 164, 255},
         {6, 6, 6, 255},
         {0, 0, 0, 255}},
        // Origin blue 105, red rising to 255 along y.
        {"planar",
         {0x00, 0x00, 0xF9, 0x02, 0x00, 0x07, 0xE0, 0x00},
         {0, 0, 105, 255},
         {64, 0, 79, 255},
         {0, 0, 79, 255},
         {64, 0, 53, 255}},
    };
    for (const Row& row : kRows)
    {
        // The row's mode name is streamed into each failure message, since the four blocks go
        // through the same checks.
        std::vector<uint8_t> out = Decode(kTexFormatETC2_RGB, 4, 4, row.block, 4, 4);
        EXPECT_EQ(At(out, 4, 0, 0), row.p00) << row.mode;
        EXPECT_EQ(At(out, 4, 0, 1), row.p01) << row.mode;
        EXPECT_EQ(At(out, 4, 1, 0), row.p10) << row.mode;
        EXPECT_EQ(At(out, 4, 1, 1), row.p11) << row.mode;
    }
    // The differential block's second sub-block (rows 2 and 3).
    std::vector<uint8_t> out = Decode(kTexFormatETC2_RGB, 4, 4, kRows[0].block, 4, 4);
    // Pixel 2 has index 1, the large positive step of table 2: (123, 82, 0) + 29.
    EXPECT_EQ(At(out, 4, 0, 2), (Pixel{152, 111, 29, 255}));
    // Index 0 is the small step of the same table: (123, 82, 0) + 9.
    EXPECT_EQ(At(out, 4, 3, 3), (Pixel{132, 91, 9, 255}));
    // Planar: the far corner clamps at 0.
    out = Decode(kTexFormatETC2_RGB, 4, 4, kRows[3].block, 4, 4);
    // Red is (3 * 255 + 2) >> 2 = 191. Blue is (4 * 105 - 3 * 105 - 3 * 105 + 2) >> 2, which is
    // negative.
    EXPECT_EQ(At(out, 4, 3, 3), (Pixel{191, 0, 0, 255}));
}

TEST(ETCDecoder, PunchThroughAlpha)
{
    // Differential without the opaque bit: index 2 is transparent black, index 0 the base itself.
    std::vector<uint8_t> block = {0x87, 0x42, 0x00, 0x29, 0x00, 0x21, 0x00, 0x05};
    // Byte 3 is 0x29, so bit 1 is clear. In this format that bit means opaque, and the base and
    // delta layout is used without it.
    std::vector<uint8_t> out = Decode(kTexFormatETC2_RGBA1, 4, 4, block, 4, 4);
    // Index 3 keeps its full step without the opaque bit: 132 - 17 = 115, 66 - 17 = 49, and blue
    // clamps at 0.
    EXPECT_EQ(At(out, 4, 0, 0), (Pixel{115, 49, 0, 255}));
    EXPECT_EQ(At(out, 4, 1, 0), (Pixel{132, 66, 0, 255}));
    // Pixel 5 has its high bit set by 0x21 and its low bit clear, which is index 2; colour and
    // alpha both become 0.
    EXPECT_EQ(At(out, 4, 1, 1), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(out, 4, 0, 2), (Pixel{152, 111, 29, 255}));
    EXPECT_EQ(At(out, 4, 2, 2), (Pixel{123, 82, 0, 255}));

    // T mode without the opaque bit.
    std::vector<uint8_t> t = {0xFB, 0x00, 0x08, 0x01, 0x00, 0x30, 0x00, 0x22};
    out = Decode(kTexFormatETC2_RGBA1, 4, 4, t, 4, 4);
    // The same index 2 that gave the plain second paint colour in the opaque T block.
    EXPECT_EQ(At(out, 4, 1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(out, 4, 0, 1), (Pixel{6, 142, 6, 255}));
    // With the opaque bit the block decodes as plain ETC2.
    block[3] = 0x2B;
    out = Decode(kTexFormatETC2_RGBA1, 4, 4, block, 4, 4);
    // Index 0 has its small step of 5 again: (132, 66, 0) + 5.
    EXPECT_EQ(At(out, 4, 1, 0), (Pixel{137, 71, 5, 255}));
}

TEST(ETCDecoder, RGBA8AlphaBlock)
{
    // Base 100, multiplier 2, table 0; indices 7, 3, then 4 ... 4, 0 (column-major).
    uint64_t indices = 0;
    // Each step shifts the earlier indices up by three bits, so pixel 0 ends in the highest bits
    // of the 48-bit field.
    for (int i = 0; i < 16; ++i)
        indices = (indices << 3) | uint64_t(i == 0 ? 7 : (i == 1 ? 3 : (i == 15 ? 0 : 4)));
    // The base is in bits 56 to 63, the multiplier in 52 to 55 and the table number in 48 to 51,
    // left at 0 here.
    uint64_t word = (uint64_t(100) << 56) | (uint64_t(2) << 52) | indices;
    std::vector<uint8_t> block;
    // Emits the highest byte first, because the block is stored big-endian whatever the host's
    // byte order.
    for (int b = 7; b >= 0; --b)
        block.push_back(uint8_t(word >> (8 * b)));
    std::vector<uint8_t> colour = {0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The alpha block comes first in the 16 bytes and the colour block follows it.
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<uint8_t> out = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    // Table 0 gives 14 for index 7: 100 + 14 * 2 = 128.
    EXPECT_EQ(At(out, 4, 0, 0), (Pixel{138, 138, 138, 128}));
    // Index 3 is the table's lowest entry, -15: 100 - 15 * 2 = 70.
    EXPECT_EQ(At(out, 4, 0, 1), (Pixel{138, 138, 138, 70}));
    // Index 4 stands for 2: 100 + 2 * 2 = 104.
    EXPECT_EQ(At(out, 4, 2, 1), (Pixel{138, 138, 138, 104}));
    // Index 0 stands for -3: 100 - 3 * 2 = 94.
    EXPECT_EQ(At(out, 4, 3, 3), (Pixel{138, 138, 138, 94}));

    // Multiplier 0: the base everywhere.
    block[1] = 0x05;
    out = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[size_t(i) * 4 + 3], 100);
}

TEST(ETCDecoder, DestinationSizeBoundsTheWrites)
{
    // A 6 x 6 level: four blocks. Its stored size is 18 bytes, but the decoder
    // walks whole blocks: the bytes past the level decode as zero blocks.
    std::vector<uint8_t> block = {0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> full = Repeat(block, 4);
    // With an 8 x 8 destination the blocks at the edge are written whole, so pixels 6 and 7 of a
    // row hold colour although the level is 6 wide.
    std::vector<uint8_t> big = Decode(kTexFormatETC_RGB4, 6, 6, full, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(big, 8, x, y), (Pixel{138, 138, 138, 255})) << x << "," << y;

    // With a destination of the level's own size, the same blocks must be cut off at column and
    // row 6.
    std::vector<uint8_t> exact = Decode(kTexFormatETC_RGB4, 6, 6, full, 6, 6);
    EXPECT_EQ(exact.size(), 6u * 6 * 4);
    EXPECT_EQ(At(exact, 6, 5, 5), (Pixel{138, 138, 138, 255}));

    // 18 bytes are two whole blocks and the first two bytes of a third.
    std::vector<uint8_t> truncated(full.begin(), full.begin() + 18);
    std::vector<uint8_t> shortLevel = Decode(kTexFormatETC_RGB4, 6, 6, truncated, 8, 8);
    EXPECT_EQ(At(shortLevel, 8, 5, 0), (Pixel{138, 138, 138, 255})); // block 1: bytes 8..15
    // Red and green still read 0x88 and give 136 + 2, while blue reads a zero byte and gives 0 +
    // 2.
    EXPECT_EQ(At(shortLevel, 8, 0, 4), (Pixel{138, 138, 2, 255}));   // block 2: 2 bytes, then zeros
    EXPECT_EQ(At(shortLevel, 8, 7, 7), (Pixel{2, 2, 2, 255}));       // block 3: all zero
}

TEST(PVRTCDecoder, FourBitsPerPixel)
{
    // Colour A opaque red, colour B opaque blue; all modulation values 0 -> A.
    uint32_t colour = (uint32_t(0x8000 | 31) << 16) | (0x8000 | (31 << 10));
    std::vector<uint8_t> block = {
        0, 0, 0, 0, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    std::vector<uint8_t> data = Repeat(block, 4); // 4 x 4 pixels: a 2 x 2 block grid
    // Colours are interpolated between neighbouring blocks. With four equal blocks that changes
    // nothing, so the result depends on the modulation bits alone.
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 4, 4, data, 4, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(At(out, 4, i % 4, i / 4), (Pixel{255, 0, 0, 255})) << i;

    // Modulation 3 (weight 8) -> colour B.
    for (int b = 0; b < 4; ++b)
        std::memset(&data[size_t(b) * 8], 0xFF, 4);
    out = Decode(kTexFormatPVRTC_RGB4, 4, 4, data, 4, 4);
    EXPECT_EQ(At(out, 4, 2, 1), (Pixel{0, 0, 255, 255}));

    // Mode bit set and value 2: half-way, alpha 0.
    colour |= 1;
    for (int b = 0; b < 4; ++b)
    {
        // 0xAA is the bit pair 10 repeated, a 2 for each pixel.
        std::memset(&data[size_t(b) * 8], 0xAA, 4);
        data[size_t(b) * 8 + 4] = uint8_t(colour);
    }
    out = Decode(kTexFormatPVRTC_RGBA4, 4, 4, data, 4, 4);
    // Half of each colour is (255 * 4 + 0 * 4) / 8 = 127. The alpha of 0 comes from the mode bit,
    // as both colours are opaque.
    EXPECT_EQ(At(out, 4, 1, 3), (Pixel{127, 0, 127, 0}));
}

TEST(PVRTCDecoder, TwoBitsPerPixel)
{
    // 16 x 8: 2 x 2 blocks of 8 x 4. Mode bit clear: one bit per pixel, weight 0 or 8.
    uint32_t colour = (uint32_t(0x8000 | (31 << 5)) << 16) | (0x8000 | (31 << 10));
    std::vector<uint8_t> block = {
        0x01, 0, 0, 0, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    std::vector<uint8_t> data = Repeat(block, 4);
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB2, 16, 8, data, 16, 8);
    EXPECT_EQ(At(out, 16, 0, 0), (Pixel{0, 255, 0, 255})); // bit 0 set: colour B
    EXPECT_EQ(At(out, 16, 1, 0), (Pixel{255, 0, 0, 255}));
    // The first pixel of the diagonally opposite block. As the four blocks are equal, the check
    // does not depend on the order in which they are stored.
    EXPECT_EQ(At(out, 16, 8, 4), (Pixel{0, 255, 0, 255}));

    // Mode bit set, four-neighbour interpolation: every stored value 3 gives B everywhere.
    colour |= 1;
    for (int b = 0; b < 4; ++b)
    {
        std::memset(&data[size_t(b) * 8], 0xFF, 4);
        // The first pixel's pair is stored as 10, and its low bit serves as the interpolation
        // flag. Copying bit 1 into bit 0 restores the value 3, so weight 8 holds here too.
        data[size_t(b) * 8] = 0xFE; // bit 0 clear: four neighbours; bit 0 then takes bit 1
        data[size_t(b) * 8 + 4] = uint8_t(colour);
    }
    out = Decode(kTexFormatPVRTC_RGBA2, 16, 8, data, 16, 8);
    // Half of the pixels have no stored value and average their neighbours; the average of weights
    // that are all 8 is 8.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(At(out, 16, i % 16, i / 16), (Pixel{0, 255, 0, 255})) << i;
}

TEST(PVRTCDecoder, RefusesSizesThatAreNotPowersOfTwo)
{
    // More bytes than a 12 x 8 level at four bits per pixel takes (48), so the refusal cannot come
    // from short data.
    std::vector<uint8_t> data(256, 0x33);
    bool result = true;
    std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 12, 8, data, 12, 8, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(out, std::vector<uint8_t>(12 * 8 * 4, 0xEE));
}

namespace
{
// A void-extent block: one constant colour of four 16-bit channels.
std::vector<uint8_t> ConstantASTCBlock(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    // The first two bytes mark the block as void-extent, and the six 0xFF bytes set the extent
    // coordinates to all ones, which means no extent is given. The four channels bring the block
    // to 16 bytes.
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t c : {r, g, b, a})
    {
        // Channels are stored low byte first.
        block.push_back(uint8_t(c));
        block.push_back(uint8_t(c >> 8));
    }
    return block;
}
} // namespace

TEST(ASTCDecoder, FiveByFiveBlocksOfATwelveByTwelveImage)
{
    // 3 x 3 blocks, each its own grey level.
    std::vector<uint8_t> data;
    for (int k = 0; k < 9; ++k)
    {
        // Multiplying by 257 puts the same byte in both halves, so narrowing to eight bits returns
        // it exactly. The largest is 170 * 257 = 43690, which fits uint16_t.
        uint16_t grey = uint16_t((k * 20 + 10) * 257);
        std::vector<uint8_t> block = ConstantASTCBlock(grey, grey, grey, 0xFFFF);
        data.insert(data.end(), block.begin(), block.end());
    }
    bool result = false;
    std::vector<uint8_t> out = Decode(kTexFormatASTC_RGB_5x5, 12, 12, data, 12, 12, &result);
    EXPECT_TRUE(result);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // Blocks are stored row by row, three to a row. The last column and row of blocks
            // cover only pixels 10 and 11, so the decoder has to cut them.
            uint8_t grey = uint8_t(((y / 5) * 3 + x / 5) * 20 + 10);
            ASSERT_EQ(At(out, 12, x, y), (Pixel{grey, grey, grey, 255})) << x << "," << y;
        }
    // A wider destination: 12 rows of 48 bytes, the rest untouched.
    std::vector<uint8_t> wide = Decode(kTexFormatASTC_RGBA_5x5, 12, 12, data, 15, 15);
    // Pixel (11, 11) lies in block 8: 8 * 20 + 10 = 170.
    EXPECT_EQ(At(wide, 15, 11, 11), (Pixel{170, 170, 170, 255}));
    // Here the writes end at the level's width, unlike the ETC case, where whole blocks reach past
    // it.
    EXPECT_EQ(At(wide, 15, 12, 0), (Pixel{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(At(wide, 15, 0, 12), (Pixel{0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(ASTCDecoder, EveryFootprintDecodesAndShortLevelsReadNoFurther)
{
    // Relies on the ASTC formats having consecutive numbers, from the RGB footprints to the RGBA
    // ones.
    for (int f = kTexFormatASTC_RGB_4x4; f <= kTexFormatASTC_RGBA_12x12; ++f)
    {
        std::vector<uint8_t> block = ConstantASTCBlock(0xFFFF, 0x8000, 0, 0xFFFF);
        bool result = false;
        // A 3 x 3 level fits inside one block of even the smallest footprint, so a single block is
        // enough for each format.
        std::vector<uint8_t> out = Decode(TextureFormat(f), 3, 3, block, 3, 3, &result);
        EXPECT_TRUE(result) << f;
        EXPECT_EQ(At(out, 3, 2, 2), (Pixel{255, 128, 0, 255})) << f;
    }
    // Two of four blocks present: the rest decode from zero bytes.
    std::vector<uint8_t> two = Repeat(ConstantASTCBlock(0, 0xFFFF, 0, 0xFFFF), 2);
    std::vector<uint8_t> out = Decode(kTexFormatASTC_RGB_4x4, 8, 8, two, 8, 8);
    EXPECT_EQ(At(out, 8, 7, 0), (Pixel{0, 255, 0, 255}));
    // Block 2 has no bytes in the data. Its colour is left open; the check is only that the pixel
    // was written.
    EXPECT_NE(At(out, 8, 0, 7), (Pixel{0xEE, 0xEE, 0xEE, 0xEE}));
}
} // namespace TextureDecompressionTests
