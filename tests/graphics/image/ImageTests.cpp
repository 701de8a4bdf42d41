/*
 * Pins down the size arithmetic for textures and the rules by which image objects refer to or own
 * pixel memory. The size tests compare computed byte counts with known ones. The others show that
 * an ImageReference can describe an image yet hold a null data pointer, that clipping yields a
 * view into the same memory, and that SetImage may reuse the buffer it already has.
 */
#include <gtest/gtest.h>

#include "runtime/graphics/image/Image.h"

TEST(ImageSize, ImageSizesByFormat)
{
    struct Row
    {
        int width, height;
        TextureFormat format;
        int64_t bytes;
    };
    // A size that is zero or negative gives 0 bytes. Block formats round up: 5 x 5 DXT5 is 2 x 2
    // blocks of 16 bytes, 64. PVRTC has a smallest size, so 1 x 1 in RGB2 counts as 16 x 8 at 2
    // bits, 32 bytes. The 6 x 6 ETC rows follow the bit rate instead: 36 pixels at 4 bits are 18
    // bytes.
    const Row kRows[] = {
        {0, 4, kTexFormatRGBA32, 0},
        {4, -1, kTexFormatRGBA32, 0},
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {32, 16, kTexFormatPVRTC_RGBA2, 128},
        {4, 4, kTexFormatPVRTC_RGB4, 32},
        {16, 16, kTexFormatPVRTC_RGB4, 128},
        {6, 6, kTexFormatETC_RGB4, 18},
        {2, 2, kTexFormatETC2_RGB, 8},
        {6, 6, kTexFormatETC2_RGBA8, 36},
        {2, 1, kTexFormatEAC_RG, 16},
        {3, 5, kTexFormatPackedTwoByte, 30},
        {4, 4, kTexFormatASTC_RGB_4x4, 16},
        {5, 5, kTexFormatASTC_RGB_5x5, 16},
        {12, 12, kTexFormatASTC_RGBA_5x5, 144},
        {13, 7, kTexFormatASTC_RGBA_12x12, 32},
        {7, 3, kTexFormatRGB24, 63},
        {2, 2, kTexFormatRGBAFloat, 64},
        {3, 3, kTexFormatABGR32, 36},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(CalculateImageSize(row.width, row.height, row.format), row.bytes)
            << row.width << "x" << row.height << " format " << row.format;
    // Sizes do not wrap at 32 bits.
    EXPECT_EQ(CalculateImageSize(65536, 65536, kTexFormatRGBAFloat), int64_t(65536) * 65536 * 16);
}

TEST(ImageSize, MipCountsAndChains)
{
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    // The largest side decides, halved and rounded down until it is 1: 256 takes 9 levels, 257
    // also 9, and 3 takes 2. Depth counts as a side too.
    EXPECT_EQ(CalculateMipMapCount(256, 256, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(257, 1, 1), 9);
    EXPECT_EQ(CalculateMipMapCount(3, 3, 1), 2);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 4), 3);
    EXPECT_EQ(CalculateMipMapCount(0, 0, 0), 0);
    EXPECT_EQ(CalculateMipMapsSize(4, 4, kTexFormatRGBA32, 3), 64 + 16 + 4);
    EXPECT_EQ(CalculateMipMapsSize(0, 4, kTexFormatRGBA32, 3), 0);
    EXPECT_EQ(CalculateMipMapsSize(4, 4, kTexFormatRGBA32, 0), 0);
    // More levels than the size needs are still counted, each as a 1 x 1 level: 40 * 4 = 160.
    EXPECT_EQ(CalculateMipMapsSize(1, 1, kTexFormatRGBA32, 40), 160);
    // The levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1; a side never drops below 1.
    EXPECT_EQ(CalculateMipChainSize(8, 2, kTexFormatAlpha8), 16 + 4 + 2 + 1);
}

TEST(ImageReference, HoldsDataOnlyForPixelFormatsAndPositiveSizes)
{
    uint8_t bytes[64] = {};
    EXPECT_EQ(ImageReference(4, 4, 16, kTexFormatRGBA32, bytes).GetImageData(), bytes);
    EXPECT_EQ(ImageReference(2, 2, 8, kTexFormatABGR32, bytes).GetImageData(), bytes);
    ImageReference compressed(4, 4, 8, kTexFormatDXT1, bytes);
    // The format and size stay readable although the data pointer is dropped, so a caller has to
    // test the pointer itself.
    EXPECT_EQ(compressed.GetImageData(), nullptr);
    EXPECT_EQ(compressed.GetFormat(), kTexFormatDXT1);
    EXPECT_EQ(compressed.GetWidth(), 4);
    EXPECT_EQ(ImageReference(0, 4, 16, kTexFormatRGBA32, bytes).GetImageData(), nullptr);
    EXPECT_EQ(ImageReference(4, 4, 16, TextureFormat(22), bytes).GetImageData(), nullptr);
    ImageReference empty;
    EXPECT_EQ(empty.GetFormat(), kTexFormatNone);
    EXPECT_EQ(empty.GetImageData(), nullptr);
}

TEST(ImageReference, ClipImage)
{
    Image image(20, 20, kTexFormatRGB24);
    // The negative start moves to 0 and the width stays 10; it is not cut to the 5 columns that
    // would overlap.
    ImageReference left = image.ClipImage(-5, 0, 10, 10);
    EXPECT_EQ(left.GetWidth(), 10);
    EXPECT_EQ(left.GetHeight(), 10);
    EXPECT_EQ(left.GetImageData(), image.GetImageData());
    // A clipped view keeps the parent's row length, 20 * 3 = 60, because its rows still lie in the
    // parent's memory.
    EXPECT_EQ(left.GetRowBytes(), 60);

    ImageReference corner = image.ClipImage(15, 18, 10, 10);
    // From column 15 of 20 there are 5 columns left, and from row 18 there are 2 rows.
    EXPECT_EQ(corner.GetWidth(), 5);
    EXPECT_EQ(corner.GetHeight(), 2);
    EXPECT_EQ(corner.GetImageData(), image.GetImageData() + 18 * 60 + 15 * 3);

    ImageReference outside = image.ClipImage(30, 0, 4, 4);
    EXPECT_EQ(outside.GetWidth(), 0);
    EXPECT_EQ(outside.GetImageData(), nullptr);

    ImageReference none = ImageReference().ClipImage(0, 0, 4, 4);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetRowBytes(), 0);
    EXPECT_EQ(none.GetImageData(), nullptr);
}

TEST(Image, OwnsAnAlignedBufferWithSpareBytes)
{
    Image image(3, 5, kTexFormatRGB24);
    ASSERT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    // Rows are packed: 3 * 3 = 9 bytes, although the buffer itself is aligned to 16.
    EXPECT_EQ(image.GetRowBytes(), 9);
    // The whole buffer, the 16 spare bytes included, is writable.
    for (int i = 0; i < 9 * 5 + 16; ++i)
        image.GetImageData()[i] = uint8_t(i);
    Image compressed(4, 4, kTexFormatETC_RGB4);
    EXPECT_EQ(compressed.GetImageData(), nullptr);
}

TEST(Image, SetImageKeepsTheBufferUnlessExact)
{
    Image image(4, 4, kTexFormatRGBA32);
    uint8_t* buffer = image.GetImageData();
    // The smaller image fits the old buffer, so the pointer stays while the row length is worked
    // out anew.
    image.SetImage(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), buffer);
    EXPECT_EQ(image.GetRowBytes(), 8);

    Image exact(4, 4, kTexFormatRGBA32);
    exact.SetImage(2, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(exact.GetWidth(), 2);
    // The address is not compared with the old one, since a new allocation may land anywhere.
    EXPECT_NE(exact.GetImageData(), nullptr);

    Image grows(2, 2, kTexFormatRGBA32);
    grows.SetImage(8, 8, kTexFormatRGBA32, false);
    EXPECT_NE(grows.GetImageData(), nullptr);
    // Writing all 256 bytes uses the room that the 2 x 2 image did not have.
    for (int i = 0; i < 8 * 8 * 4; ++i)
        grows.GetImageData()[i] = 1;

    Image toCompressed(4, 4, kTexFormatRGBA32);
    toCompressed.SetImage(2, 2, kTexFormatDXT1, false);
    // A compressed format holds no data here, even when the old buffer would be large enough.
    EXPECT_EQ(toCompressed.GetImageData(), nullptr);
}
