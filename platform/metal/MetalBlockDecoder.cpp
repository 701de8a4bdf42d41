// The BC1-BC3 decoder: 4 x 4 texel blocks of two RGB565 end points and
// 2-bit indices, with explicit 4-bit alpha (BC2) or two alpha end points
// and 3-bit indices (BC3) in front of the colour half.
#include <algorithm>
#include <cstring>

#include "platform/metal/MetalDevice.h"

namespace
{
struct Rgba
{
    uint8_t r, g, b, a;
};

uint16_t Word16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

Rgba From565(uint16_t c)
{
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return Rgba{uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)),
                255};
}

// Two thirds of the way from a to b and its mirror, and the middle, each
// rounded to the nearest value.
uint8_t Third(uint8_t a, uint8_t b)
{
    return uint8_t((2 * a + b + 1) / 3);
}
uint8_t Half(uint8_t a, uint8_t b)
{
    return uint8_t((a + b + 1) / 2);
}

// The colour half of a block. BC1 with its first end point not above the
// second has three colours and transparent black; BC2 and BC3 always use
// four colours.
void DecodeColors(const uint8_t* block, bool allowTransparent, Rgba out[16])
{
    const uint16_t c0 = Word16(block), c1 = Word16(block + 2);
    Rgba palette[4];
    palette[0] = From565(c0);
    palette[1] = From565(c1);
    const Rgba& a = palette[0];
    const Rgba& b = palette[1];
    if (c0 > c1 || !allowTransparent)
    {
        palette[2] = Rgba{Third(a.r, b.r), Third(a.g, b.g), Third(a.b, b.b), 255};
        palette[3] = Rgba{Third(b.r, a.r), Third(b.g, a.g), Third(b.b, a.b), 255};
    }
    else
    {
        palette[2] = Rgba{Half(a.r, b.r), Half(a.g, b.g), Half(a.b, b.b), 255};
        palette[3] = Rgba{0, 0, 0, 0};
    }
    const uint32_t indices = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) |
                             (uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

// BC2: sixteen 4-bit alphas, texel 0 in the low bits.
void DecodeExplicitAlpha(const uint8_t* block, Rgba texels[16])
{
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        texels[i].a = uint8_t(nibble * 17);
    }
}

// BC3: two end points and 3-bit indices into eight alphas (six between
// them), or, when the first is not above the second, six (four between
// them) with 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, Rgba texels[16])
{
    const uint32_t a0 = block[0], a1 = block[1];
    uint8_t alphas[8] = {uint8_t(a0), uint8_t(a1)};
    if (a0 > a1)
        for (uint32_t i = 1; i < 7; ++i)
            alphas[i + 1] = uint8_t(((7 - i) * a0 + i * a1 + 3) / 7);
    else
    {
        for (uint32_t i = 1; i < 5; ++i)
            alphas[i + 1] = uint8_t(((5 - i) * a0 + i * a1 + 2) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i].a = alphas[(indices >> (3 * i)) & 7];
}
} // namespace

size_t MetalBlockFormatBlockBytes(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case kMTLPixelFormatBC1_RGBA:
    case kMTLPixelFormatBC1_RGBA_sRGB:
        return 8;
    case kMTLPixelFormatBC2_RGBA:
    case kMTLPixelFormatBC2_RGBA_sRGB:
    case kMTLPixelFormatBC3_RGBA:
    case kMTLPixelFormatBC3_RGBA_sRGB:
        return 16;
    default:
        return 0;
    }
}

bool MetalDecodeBlockImage(uint32_t pixelFormat, uint32_t width, uint32_t height, const void* blocks,
                           size_t size, void* rgba, size_t bytesPerRow)
{
    const size_t blockBytes = MetalBlockFormatBlockBytes(pixelFormat);
    if (blockBytes == 0 || width == 0 || height == 0 || rgba == nullptr || bytesPerRow < size_t(width) * 4)
        return false;
    if (blocks == nullptr)
        size = 0;
    const bool bc1 = blockBytes == 8;
    const bool bc2 = pixelFormat == kMTLPixelFormatBC2_RGBA || pixelFormat == kMTLPixelFormatBC2_RGBA_sRGB;
    const uint32_t across = (width + 3) / 4, down = (height + 3) / 4;
    const uint8_t* source = static_cast<const uint8_t*>(blocks);
    uint8_t* destination = static_cast<uint8_t*>(rgba);
    for (uint32_t by = 0; by < down; ++by)
        for (uint32_t bx = 0; bx < across; ++bx)
        {
            // A block past the end of the data decodes from zero bytes.
            uint8_t block[16] = {};
            const size_t offset = (size_t(by) * across + bx) * blockBytes;
            if (offset < size)
                std::memcpy(block, source + offset, std::min(blockBytes, size - offset));
            Rgba texels[16];
            DecodeColors(bc1 ? block : block + 8, bc1, texels);
            if (bc2)
                DecodeExplicitAlpha(block, texels);
            else if (!bc1)
                DecodeInterpolatedAlpha(block, texels);
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    std::memcpy(destination + size_t(by * 4 + y) * bytesPerRow + size_t(bx * 4 + x) * 4,
                                &texels[y * 4 + x], 4);
        }
    return true;
}
