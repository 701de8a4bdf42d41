/*
 * Runs PNG and JPEG bytes through the two load calls and checks the size, format, pixels and
 * storage of the texture they leave behind. Pictures are generated and encoded on the spot, so
 * expected colours can be worked out by hand. LoadImageIntoTexture is checked on the texture's own
 * memory, while LoadImageFromMemory is also followed to the recording device. A failed load shows
 * in the return value, yet still leaves an error picture in the texture.
 */
#include <gtest/gtest.h>

#include "runtime/graphics/image/ImageDecoder.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"

// PNG and JPEG bytes into 2-D textures.
namespace
{
// Red grows by 30 per column and green by 30 per row, so a pixel's colour tells where it came
// from. The values wrap from index 9 on: 270 is stored as 14.
dynamic_array<uint8_t> EncodedPattern(int width, int height, bool jpeg)
{
    Image image(width, height, kTexFormatRGB24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image.GetRowPtr(y) + x * 3;
            p[0] = uint8_t(x * 30), p[1] = uint8_t(y * 30), p[2] = 90;
        }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(jpeg ? ConvertImageToJPG(image, bytes, 90) : ConvertImageToPNG(image, bytes));
    return bytes;
}

TEST(ImageLoading, UndecodableBytesGiveTheErrorPictureAndAFailedLoad)
{
    TextureTestDevice device;
    const uint8_t garbage[] = {0x42, 0x4D, 1, 2, 3};
    const uint8_t brokenPng[] = {0x89, 'P', 'N', 'G', 0, 0};
    const uint8_t brokenJpeg[] = {0xFF, 0xD8, 0xFF, 0xDB, 0, 0};
    for (const uint8_t* bytes : {garbage, brokenPng, brokenJpeg})
    {
        ReportCapture reports;
        TestObject<Texture2D> texture;
        // 5 is the length of the shortest array, so one size stays within the bounds of all three.
        EXPECT_FALSE(LoadImageIntoTexture(*texture, bytes, 5, false, false));
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        std::vector<uint8_t> pixels = PixelBytes(*texture);
        // 8 * 8 pixels of 3 bytes are 192; stopping here keeps the comparison below from running
        // past a shorter buffer.
        ASSERT_GE(pixels.size(), 192u);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 192, GetErrorImageRGB24()));
        device.Device().ClearCalls();
        // The failed load still uploads, so the device receives the 8x8 error picture.
        EXPECT_FALSE(LoadImageFromMemory(*texture, bytes, 5, false, false));
        EXPECT_NE(device.Device().LastArguments("UploadTexture2D").find(" 8x8 format=3 "), std::string::npos);
    }
}

TEST(ImageLoading, DecodedPixelsReachTheTextureBottomRowFirst)
{
    TextureTestDevice device;
    dynamic_array<uint8_t> png = EncodedPattern(5, 3, false);
    TestObject<Texture2D> texture;
    ASSERT_TRUE(LoadImageFromMemory(*texture, png.data(), png.size(), false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    ColorRGBA pixel;
    ASSERT_TRUE(texture->GetPixels(4, 2, 1, 1, 0, &pixel, 0));
    // Column 4 gives red 4 * 30 = 120 and row 2 gives green 2 * 30 = 60; with the rows upside down
    // green would be 0. The source has no alpha, which comes out as 255.
    EXPECT_EQ(pixel, ColorRGBA(120, 60, 90, 255));
    EXPECT_NE(device.Device().LastArguments("UploadTexture2D").find(" 5x3 format=5 "), std::string::npos);

    dynamic_array<uint8_t> jpeg = EncodedPattern(16, 8, true);
    ASSERT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_EQ(texture->GetDataWidth(), 16);
}

TEST(ImageLoading, TheSameSizeAndFormatKeepsTheStorage)
{
    dynamic_array<uint8_t> first = EncodedPattern(4, 4, false);
    dynamic_array<uint8_t> larger = EncodedPattern(6, 4, false);
    TestObject<Texture2D> texture;
    // A PNG loads as ARGB32, so this texture already matches the first picture in both size and
    // format.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1, -1, 0));
    SharedTextureData* storage = texture->GetTextureData();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, first.data(), first.size(), false, false));
    EXPECT_EQ(texture->GetTextureData(), storage);
    ASSERT_TRUE(LoadImageIntoTexture(*texture, larger.data(), larger.size(), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 6);
}

TEST(ImageLoading, NoLongerReadableTexturesDropTheirPixelsOnUpload)
{
    TextureTestDevice device;
    dynamic_array<uint8_t> png = EncodedPattern(4, 4, false);
    TestObject<Texture2D> texture;
    ASSERT_TRUE(LoadImageFromMemory(*texture, png.data(), png.size(), false, true));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
}

TEST(ImageLoading, EncodedPixelsLoadBackIntoANewTexture)
{
    TestObject<Texture2D> source;
    ASSERT_TRUE(source->InitTexture(7, 5, kTexFormatRGB24, 0, 1, -1, 0));
    FillPattern(*source, 3);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(source->EncodeToPNG(png));
    TestObject<Texture2D> copy;
    ASSERT_TRUE(LoadImageIntoTexture(*copy, png.data(), png.size(), false, false));
    // The source is RGB24 and the loaded PNG is ARGB32, so the 7 * 5 = 35 pixels are compared as
    // colours and not as raw bytes.
    std::vector<ColorRGBA> expected(35), actual(35);
    ASSERT_TRUE(source->GetPixels32(0, expected.data(), 35));
    ASSERT_TRUE(copy->GetPixels32(0, actual.data(), 35));
    EXPECT_EQ(actual, expected);
}

TEST(ImageLoading, AHugeDeclaredImageFailsTheAttemptNotThePlayer)
{
    // A PNG header declaring 20000 x 20000 pixels: the texture refuses the size.
    dynamic_array<uint8_t> png = EncodedPattern(2, 2, false);
    // PNG stores numbers with the high byte first: 20000 is 0x4E20 and goes in as 00 00 4E 20.
    // Width sits at offset 16 and height at 20, after the 8-byte signature and the chunk's length
    // and type.
    auto put = [&](size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            png[at + i] = uint8_t(value >> (24 - 8 * i));
    };
    put(16, 20000);
    put(20, 20000);
    ReportCapture reports;
    TestObject<Texture2D> texture;
    EXPECT_FALSE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 8);
}
} // namespace
