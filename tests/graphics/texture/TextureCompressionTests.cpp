#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/TextureCompression.h"
#include "tests/graphics/texture/TextureTestSupport.h"

// DXT block compression of loaded images, checked against a plain reference
// decoder of the two block layouts.

namespace
{
void Color565(uint16_t value, int rgb[3])
{
    rgb[0] = ((value >> 11) & 31) * 255 / 31;
    rgb[1] = ((value >> 5) & 63) * 255 / 63;
    rgb[2] = (value & 31) * 255 / 31;
}

// Decodes DXT1 (8-byte) or DXT5 (16-byte) blocks of a width x height image
// into RGBA32, row 0 first.
std::vector<uint8_t> DecodeDXT(TextureFormat format, const uint8_t* blocks, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    const bool dxt5 = format == kTexFormatDXT5;
    for (int by = 0; by < (height + 3) / 4; ++by)
        for (int bx = 0; bx < (width + 3) / 4; ++bx)
        {
            int alphas[8] = {255, 255, 255, 255, 255, 255, 255, 255};
            uint64_t alphaBits = 0;
            if (dxt5)
            {
                alphas[0] = blocks[0];
                alphas[1] = blocks[1];
                for (int i = 2; i < 8; ++i)
                    alphas[i] = alphas[0] > alphas[1] ? ((8 - i) * alphas[0] + (i - 1) * alphas[1]) / 7
                                : i < 6               ? ((6 - i) * alphas[0] + (i - 1) * alphas[1]) / 5
                                : i == 6              ? 0
                                                      : 255;
                for (int i = 0; i < 6; ++i)
                    alphaBits |= uint64_t(blocks[2 + i]) << (8 * i);
                blocks += 8;
            }
            const uint16_t c0 = uint16_t(blocks[0] | blocks[1] << 8),
                           c1 = uint16_t(blocks[2] | blocks[3] << 8);
            int colors[4][4];
            Color565(c0, colors[0]);
            Color565(c1, colors[1]);
            const bool fourColors = dxt5 || c0 > c1;
            for (int k = 0; k < 3; ++k)
            {
                colors[2][k] =
                    fourColors ? (2 * colors[0][k] + colors[1][k]) / 3 : (colors[0][k] + colors[1][k]) / 2;
                colors[3][k] = fourColors ? (colors[0][k] + 2 * colors[1][k]) / 3 : 0;
            }
            for (int i = 0; i < 4; ++i)
                colors[i][3] = 255;
            if (!fourColors)
                colors[3][3] = 0;
            const uint32_t indices =
                uint32_t(blocks[4] | blocks[5] << 8 | blocks[6] << 16 | uint32_t(blocks[7]) << 24);
            blocks += 8;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const int px = bx * 4 + x, py = by * 4 + y;
                    if (px >= width || py >= height)
                        continue;
                    const int texel = y * 4 + x;
                    const int* color = colors[(indices >> (2 * texel)) & 3];
                    uint8_t* out = &pixels[(size_t(py) * width + px) * 4];
                    for (int k = 0; k < 3; ++k)
                        out[k] = uint8_t(color[k]);
                    out[3] = uint8_t(dxt5 ? alphas[(alphaBits >> (3 * texel)) & 7] : color[3]);
                }
        }
    return pixels;
}

// A picture whose colours lie on one line of colour space (what a block's two
// endpoints and their steps describe) and whose alpha ramps apart from them.
std::vector<uint8_t> Picture(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    const int span = std::max(width + height - 2, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            const int t = (x + y) * 255 / span;
            p[0] = uint8_t(t);
            p[1] = uint8_t(255 - t);
            p[2] = uint8_t(64 + t / 2);
            p[3] = uint8_t(255 - y * 200 / std::max(height - 1, 1));
        }
    return pixels;
}

// A block's colours land on four steps between 5-6-5 endpoints (alpha on
// eight): across a ramp spanning R in one block the error reaches R / 6 plus
// the endpoints' rounding; the small mip levels span most of the picture.
constexpr int kTolerance = 32;

int LargestError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool withAlpha)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (withAlpha || i % 4 != 3)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}
} // namespace

TEST(TextureCompression, BlocksDecodeCloseToThePixelsWithEdgeBlocksRepeatingTheBorder)
{
    struct Case
    {
        TextureFormat format;
        int width, height;
    } cases[] = {
        {kTexFormatDXT1, 16, 16}, {kTexFormatDXT5, 16, 16}, {kTexFormatDXT1, 13, 6},
        {kTexFormatDXT5, 13, 6},  {kTexFormatDXT5, 1, 1},   {kTexFormatDXT1, 2, 3},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> pixels = Picture(c.width, c.height);
        std::vector<uint8_t> blocks(size_t(CalculateImageSize(c.width, c.height, c.format)), 0xAB);
        ASSERT_TRUE(CompressImageDXT(c.format, pixels.data(), c.width, c.height, blocks.data()));
        const std::vector<uint8_t> decoded = DecodeDXT(c.format, blocks.data(), c.width, c.height);
        const bool dxt5 = c.format == kTexFormatDXT5;
        EXPECT_LE(LargestError(decoded, pixels, false), kTolerance)
            << c.format << " " << c.width << "x" << c.height;
        if (dxt5)
        {
            EXPECT_LE(LargestError(decoded, pixels, true), kTolerance) << c.width << "x" << c.height;
        }
        else
            for (size_t i = 3; i < decoded.size(); i += 4)
                ASSERT_EQ(decoded[i], 255) << "DXT1 keeps no alpha";
    }
    // One colour per block comes back as the nearest 5-6-5 colour.
    std::vector<uint8_t> flat(4 * 4 * 4);
    for (size_t i = 0; i < flat.size(); i += 4)
        flat[i] = 255, flat[i + 1] = 0, flat[i + 2] = 0, flat[i + 3] = 255;
    uint8_t block[8];
    ASSERT_TRUE(CompressImageDXT(kTexFormatDXT1, flat.data(), 4, 4, block));
    EXPECT_EQ(DecodeDXT(kTexFormatDXT1, block, 4, 4), flat);

    EXPECT_FALSE(CompressImageDXT(kTexFormatDXT3, flat.data(), 4, 4, block)) << "only DXT1 and DXT5";
    EXPECT_FALSE(CompressImageDXT(kTexFormatDXT1, flat.data(), 0, 4, block));
}

TEST(TextureCompression, ImagesKeptCompressedLoadAsADXT5ChainOnDevicesWithDXT)
{
    TextureTestDevice device;
    device.Caps().supportsTextureFormat[kTexFormatDXT5] = 1;
    const int width = 16, height = 8;
    Image image(width, height, kTexFormatRGBA32);
    const std::vector<uint8_t> pixels = Picture(width, height);
    std::memcpy(image.GetImageData(), pixels.data(), pixels.size());
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToPNG(image, png));

    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, kTextureCreateMipMaps, 1, -1, 0));
    ASSERT_TRUE(LoadImageFromMemory(*texture, png.data(), png.size(), true, false));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
    EXPECT_NE(device.Device().LastArguments("UploadTexture2D").find(" 16x8 format=12 "), std::string::npos)
        << device.Device().LastArguments("UploadTexture2D");

    // Level 0 holds the picture (encoding and decoding each turn the rows
    // over), each lower level the mipmap of the one above.
    const std::vector<uint8_t> bytes = PixelBytes(*texture);
    EXPECT_LE(LargestError(DecodeDXT(kTexFormatDXT5, bytes.data(), width, height), pixels, true), kTolerance);
    std::vector<uint8_t> chain(size_t(CalculateMipChainSize(width, height, kTexFormatRGBA32)));
    std::memcpy(chain.data(), pixels.data(), pixels.size());
    CreateMipMap(chain.data(), width, height, 1, kTexFormatRGBA32);
    const uint8_t* level = bytes.data() + CalculateImageSize(width, height, kTexFormatDXT5);
    const uint8_t* expected = chain.data() + pixels.size();
    for (int mip = 1, w = width / 2, h = height / 2; mip < texture->CountMipmaps(); ++mip)
    {
        const std::vector<uint8_t> decoded = DecodeDXT(kTexFormatDXT5, level, w, h);
        EXPECT_LE(LargestError(decoded, std::vector<uint8_t>(expected, expected + size_t(w) * h * 4), true),
                  kTolerance)
            << "mip " << mip;
        level += CalculateImageSize(w, h, kTexFormatDXT5);
        expected += size_t(w) * h * 4;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }

    // Without DXT on the device the image stays uncompressed.
    device.Caps().supportsTextureFormat[kTexFormatDXT5] = 0;
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
}
