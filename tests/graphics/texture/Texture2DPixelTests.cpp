#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/graphics/texture/Texture2D.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"

// Pixel access, read-back, encoding and Apply of 2-D textures.
namespace
{
TEST(Texture2DPixels, AccessChecksReportOncePerTexture)
{
    ReportCapture reports;
    TestObject<Texture2D> texture;
    ColorRGBA out[4];
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, out, 0));
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, out, 0));
    EXPECT_EQ(reports.CountContaining("has no data"), 1);
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->CheckPixelAccess());
    EXPECT_EQ(
        reports.CountContaining("is not readable, the texture memory can not be accessed from scripts."), 1);
    ColorRGBAf white = texture->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
}

TEST(Texture2DPixels, EmptyRectanglesDoNothingAndBadArgumentsAreReported)
{
    ReportCapture reports;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    EXPECT_EQ(texture->CountMipmaps(), 3);
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 5, 0, nullptr, 0));
    texture->SetPixels(0, 0, 0, 2, 0, nullptr, 0, 0);
    EXPECT_EQ(reports.Count(), 0u);
    const ColorRGBAf color(1, 0, 0, 1);
    texture->SetPixels(0, 0, 1, 1, 1, &color, 3, 0);
    EXPECT_TRUE(reports.Contains("Invalid mip level"));
    texture->SetPixels(0, 0, 1, 1, 1, &color, 0, 1);
    EXPECT_TRUE(reports.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
    ColorRGBA out;
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, &out, 2));
    EXPECT_TRUE(reports.Contains("GetPixels called on an undefined image (valid values are 0 - 0"));
}

TEST(Texture2DPixels, PixelsWrittenAreReadBack)
{
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatARGB32, 0, 1, -1, 0));
    const ColorRGBAf colors[2] = {{1, 0, 0, 1}, {0, 0, 1, 0.5f}};
    texture->SetPixels(1, 1, 2, 1, 2, colors, 0, 0);
    ColorRGBA read[2];
    ASSERT_TRUE(texture->GetPixels(1, 1, 2, 1, 0, read, 0));
    EXPECT_EQ(read[0], ColorRGBA(255, 0, 0, 255));
    EXPECT_EQ(read[1], ColorRGBA(0, 0, 255, 128));
    std::vector<ColorRGBA> all(8);
    ASSERT_TRUE(texture->GetPixels32(0, all.data(), 8));
    EXPECT_EQ(all[5], ColorRGBA(255, 0, 0, 255));
}

TEST(Texture2DPixels, Pixels32NeedTheWholeLevel)
{
    ReportCapture reports;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    std::vector<ColorRGBA> colors(5, ColorRGBA(9, 9, 9, 9));
    EXPECT_FALSE(texture->SetPixels32(0, colors.data(), 5));
    EXPECT_EQ(PixelBytes(*texture), std::vector<uint8_t>(16 + 0, 0));
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_FALSE(texture->GetPixels32(0, colors.data(), 3));
    EXPECT_TRUE(
        reports.Contains("GetPixels32 failed: insufficent pixel buffer size (3), must be at least 2 x 2"));
}

TEST(Texture2DPixels, CompressedPixels32NeedTheMinimumLevelSizeAndAnswerForTheirFamily)
{
    ReportCapture reports;
    TestObject<Texture2D> pvrtc;
    ASSERT_TRUE(pvrtc->InitTexture(32, 32, kTexFormatPVRTC_RGB4, kTextureCreateMipMaps, 1, -1, 0));
    std::vector<ColorRGBA> colors(64);
    EXPECT_FALSE(pvrtc->GetPixels32(2, colors.data(), 63));
    EXPECT_TRUE(reports.Contains("must be at least 8 x 8"));
    EXPECT_TRUE(pvrtc->GetPixels32(2, colors.data(), 64));
    // The software decoder has no DXT family: the read fails instead of leaving the colours unchanged.
    TestObject<Texture2D> dxt;
    ASSERT_TRUE(dxt->InitTexture(8, 8, kTexFormatDXT1, 0, 1, -1, 0));
    EXPECT_FALSE(dxt->GetPixels32(0, colors.data(), 64));
}

TEST(Texture2DPixels, BilinearSamplingFollowsTheWrapMode)
{
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, -1, 0));
    const ColorRGBA pixels[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    ASSERT_TRUE(texture->SetPixels32(0, pixels, 2));
    // Past the right pixel clamping repeats the white pixel; repeating blends in the black one.
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    EXPECT_NEAR(texture->GetPixelBilinear(0, 0.75f, 0.0f).r, 1.0f, 1e-6f);
    texture->GetSettings().m_WrapMode = kTexWrapRepeat;
    EXPECT_NEAR(texture->GetPixelBilinear(0, 0.75f, 0.0f).r, 0.5f, 1e-6f);
}

TEST(Texture2DPixels, ReadPixelsChecksInOrderAndClampsTheRectangle)
{
    TextureTestDevice device;
    ReportCapture reports;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGB24, 0, 1, -1, 0));
    texture->ReadPixels(0, 0, 0, 4, 4, 32, 0, 0);
    EXPECT_TRUE(reports.Contains("Trying to read pixels out of bounds"));
    texture->ReadPixels(0, 0, 0, -1, 4, 0, 0, 0);
    EXPECT_TRUE(reports.Contains("Negative read pixels rectangle width|height"));
    texture->ReadPixels(1, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_TRUE(reports.Contains("ReadPixels called on undefined image 1 (valid values are 0 - 0"));
    device.Device().ClearCalls();
    texture->ReadPixels(0, -10, 0, 50, 8, 0, 0, 0);
    EXPECT_EQ(device.Device().LastArguments("ReadbackImage"), "0,0,32,8 to 0,0");
    texture->ReadPixels(0, -10, 0, 50, 8, 4, 0, 0);
    EXPECT_EQ(device.Device().LastArguments("ReadbackImage"), "0,0,28,8 to 4,0");

    TestObject<Texture2D> rgba;
    ASSERT_TRUE(rgba->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    rgba->ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_TRUE(reports.Contains(
        "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
        "RGBAHalf"));
    reports.Clear();
    TestObject<Texture2D> alpha;
    ASSERT_TRUE(alpha->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, -1, 0));
    alpha->ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_FALSE(reports.Contains("Unsupported texture format"));
}

TEST(Texture2DPixels, EncodingRefusesCompressedFormatsAndSendsOthersToTheCodec)
{
    ReportCapture reports;
    TestObject<Texture2D> dxt;
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT5, 0, 1, -1, 0));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_FALSE(dxt->EncodeToPNG(bytes));
    EXPECT_TRUE(reports.Contains(
        "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float "
        "formats"));
    TestObject<Texture2D> alpha;
    ASSERT_TRUE(alpha->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, -1, 0));
    EXPECT_TRUE(alpha->EncodeToPNG(bytes));
    EXPECT_EQ(bytes[0], 0x89);
    bytes.clear();
    EXPECT_TRUE(alpha->EncodeToJPG(bytes, 75));
    EXPECT_EQ(bytes[0], 0xFF);
}

// Every byte the pixels live in, the spare pixel past the end too.
std::vector<uint8_t> AllBytes(const Texture2D& texture)
{
    SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr || !data->HasBytes())
        return {};
    const int64_t size = data->GetDataSize() + GetUncompressedBytesPerPixel(data->GetFormat());
    return std::vector<uint8_t>(data->GetData(), data->GetData() + size);
}

TEST(Texture2DPixels, MadeWithPixelsHoldsTheBytesOfMadeThenSet)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        uint32_t flags;
        int colourCount; // -1: none given
    };
    const Case cases[] = {
        {5, 3, kTexFormatARGB32, 0, 15},
        {5, 3, kTexFormatRGBA32, 0, 15},
        {7, 2, kTexFormatRGB24, 0, 14},
        {3, 3, kTexFormatAlpha8, 0, 9},
        {4, 4, kTexFormatRGBA32, kTextureCreateMipMaps, 16}, // the smaller levels stay zero
        {4, 4, kTexFormatARGB32, 0, 15},                     // a short count sets nothing
        {4, 4, kTexFormatARGB32, 0, -1},
        {8, 8, kTexFormatDXT1, 0, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << int(c.format)
                                        << " flags " << c.flags << " count " << c.colourCount);
        std::vector<ColorRGBA> colours;
        for (int i = 0; i < std::max(c.colourCount, 0); ++i)
            colours.emplace_back(uint8_t(i * 17 + 1), uint8_t(255 - i), uint8_t(i * 5), uint8_t(128 + i));
        const ColorRGBA* given = c.colourCount >= 0 ? colours.data() : nullptr;
        const int count = std::max(c.colourCount, 0);

        TestObject<Texture2D> apart;
        ASSERT_TRUE(apart->InitTexture(c.width, c.height, c.format, c.flags, 1, -1, 0));
        if (given != nullptr)
            apart->SetPixels32(0, given, count);
        const std::vector<uint8_t> expected = AllBytes(*apart);
        {
            // Leaves a block of the same size full of junk for the next texture to be given.
            TestObject<Texture2D> junk;
            ASSERT_TRUE(junk->InitTexture(c.width, c.height, c.format, c.flags, 1, -1, 0));
            const std::vector<uint8_t> all = AllBytes(*junk);
            std::memset(junk->GetTextureData()->GetData(), 0xA5, all.size());
        }
        TestObject<Texture2D> atOnce;
        ASSERT_TRUE(atOnce->InitTextureWithPixels32(c.width, c.height, c.format, c.flags, given, count));
        EXPECT_EQ(AllBytes(*atOnce), expected);
        EXPECT_EQ(atOnce->GetCreationFlags(), apart->GetCreationFlags());
        EXPECT_EQ(atOnce->CountMipmaps(), apart->CountMipmaps());
    }
}

TEST(Texture2DPixels, ApplyRebuildsMipsOnlyForUncompressedFormats)
{
    TextureTestDevice device;
    ReportCapture reports;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    const ColorRGBA white[4] = {
        {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    ASSERT_TRUE(texture->SetPixels32(0, white, 4));
    texture->Apply(true, false);
    ColorRGBA level1;
    ASSERT_TRUE(texture->GetPixels32(1, &level1, 1));
    EXPECT_EQ(level1.r, 191);
    EXPECT_EQ(device.Device().CountCalls("UploadTexture2D"), 1);

    TestObject<Texture2D> dxt;
    ASSERT_TRUE(dxt->InitTexture(8, 8, kTexFormatDXT1, kTextureCreateMipMaps, 1, -1, 0));
    dxt->Apply(true, false);
    EXPECT_FALSE(reports.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    EXPECT_EQ(device.Device().CountCalls("UploadTexture2D"), 2);

    texture->Apply(false, true);
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    device.Device().ClearCalls();
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(device.Device().CountCalls("DeleteTexture"), 0);
}
} // namespace
