#include "runtime/graphics/image/TextureFormat.h"

namespace
{
// One row per format number 0..61.
struct FormatFacts
{
    uint8_t bytesPerPixel;
    bool valid; // may a texture be created in it
    bool compressed;
    uint8_t blockSize;   // block rounding of a texture size
    uint8_t minimumSize; // smallest mip dimension
    bool alpha;
};

// clang-format off
constexpr FormatFacts kFormatFacts[kTexFormatTotalCount] = {
    //bpp valid  compr  blk min alpha
    { 0, false, false, 1,  1, false}, //  0 none
    { 1, true,  false, 1,  1, true }, //  1 Alpha8
    { 2, true,  false, 1,  1, true }, //  2 ARGB4444
    { 3, true,  false, 1,  1, false}, //  3 RGB24
    { 4, true,  false, 1,  1, true }, //  4 RGBA32
    { 4, true,  false, 1,  1, true }, //  5 ARGB32
    {16, true,  false, 1,  1, true }, //  6 ARGBFloat
    { 2, true,  false, 1,  1, false}, //  7 RGB565
    { 3, true,  false, 1,  1, false}, //  8 BGR24
    { 2, true,  false, 1,  1, true }, //  9 two-byte pixels
    { 0, true,  true,  4,  4, false}, // 10 DXT, 8-byte blocks
    { 0, true,  true,  4,  4, true }, // 11 DXT, 16-byte blocks
    { 0, true,  true,  4,  4, true }, // 12 DXT, 16-byte blocks
    { 2, true,  false, 1,  1, true }, // 13 RGBA4444
    { 4, true,  false, 1,  1, true }, // 14 BGRA32
    { 2, true,  false, 1,  1, false}, // 15 RHalf
    { 4, true,  false, 1,  1, false}, // 16 RGHalf
    { 8, true,  false, 1,  1, true }, // 17 RGBAHalf
    { 4, true,  false, 1,  1, false}, // 18 RFloat
    { 8, true,  false, 1,  1, false}, // 19 RGFloat
    {16, true,  false, 1,  1, true }, // 20 RGBAFloat
    { 2, true,  false, 1,  1, false}, // 21 packed two bytes
    { 0, true,  false, 1,  1, false}, // 22 no size rules
    {12, false, false, 1,  1, false}, // 23 RGBFloat
    { 0, false, false, 1,  1, false}, // 24
    { 0, false, false, 1,  1, false}, // 25
    { 0, false, false, 1,  1, false}, // 26
    { 0, false, false, 1,  1, false}, // 27
    { 0, false, true,  1,  1, false}, // 28 Crunch
    { 0, false, true,  1,  1, false}, // 29 Crunch
    { 0, true,  true,  1, 16, false}, // 30 PVRTC 2 bpp
    { 0, true,  true,  1, 16, true }, // 31 PVRTC 2 bpp, alpha
    { 0, true,  true,  1,  8, false}, // 32 PVRTC 4 bpp
    { 0, true,  true,  1,  8, true }, // 33 PVRTC 4 bpp, alpha
    { 0, true,  true,  4,  4, false}, // 34 ETC
    { 0, true,  true,  4,  4, false}, // 35 ATC, 8-byte blocks
    { 0, true,  true,  4,  4, true }, // 36 ATC, 16-byte blocks
    { 0, false, false, 1,  1, false}, // 37
    { 0, false, false, 1,  1, false}, // 38
    { 0, false, false, 1,  1, false}, // 39
    { 0, false, false, 1,  1, false}, // 40
    { 0, true,  true,  4,  4, false}, // 41 EAC 4 bpp
    { 0, true,  true,  4,  4, false}, // 42 EAC 4 bpp
    { 0, true,  true,  4,  4, false}, // 43 EAC 8 bpp
    { 0, true,  true,  4,  4, false}, // 44 EAC 8 bpp
    { 0, true,  true,  4,  4, false}, // 45 ETC2
    { 0, true,  true,  4,  4, true }, // 46 ETC2, 1-bit alpha
    { 0, true,  true,  4,  4, true }, // 47 ETC2, alpha
    { 0, true,  true,  1,  1, false}, // 48 ASTC 4x4
    { 0, true,  true,  1,  1, false}, // 49 ASTC 5x5
    { 0, true,  true,  1,  1, false}, // 50 ASTC 6x6
    { 0, true,  true,  1,  1, false}, // 51 ASTC 8x8
    { 0, true,  true,  1,  1, false}, // 52 ASTC 10x10
    { 0, true,  true,  1,  1, false}, // 53 ASTC 12x12
    { 0, true,  true,  1,  1, true }, // 54 ASTC 4x4, alpha
    { 0, true,  true,  1,  1, true }, // 55 ASTC 5x5, alpha
    { 0, true,  true,  1,  1, true }, // 56 ASTC 6x6, alpha
    { 0, true,  true,  1,  1, true }, // 57 ASTC 8x8, alpha
    { 0, true,  true,  1,  1, true }, // 58 ASTC 10x10, alpha
    { 0, true,  true,  1,  1, true }, // 59 ASTC 12x12, alpha
    { 0, true,  false, 1,  1, false}, // 60
    { 0, true,  false, 1,  1, false}, // 61
};
// clang-format on

const FormatFacts* Facts(TextureFormat format)
{
    if (format < 0 || format >= kTexFormatTotalCount)
        return nullptr;
    return &kFormatFacts[format];
}

int HighestBit(int value)
{
    int bit = -1;
    for (unsigned v = unsigned(value); v != 0; v >>= 1)
        ++bit;
    return bit;
}
} // namespace

int GetBytesPerPixel(TextureFormat format)
{
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatLuminance8)
        return 1;
    const FormatFacts* facts = Facts(format);
    return facts != nullptr ? facts->bytesPerPixel : 0;
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesPerPixel(format);
}

int GetUncompressedBytesPerPixel(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    const FormatFacts* facts = Facts(format);
    return facts != nullptr && facts->valid;
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    const FormatFacts* facts = Facts(format);
    return facts != nullptr && facts->compressed;
}

int GetTextureFormatBlockSize(TextureFormat format)
{
    const FormatFacts* facts = Facts(format);
    return facts != nullptr ? facts->blockSize : 1;
}

int GetMinimumTextureDimension(TextureFormat format)
{
    const FormatFacts* facts = Facts(format);
    return facts != nullptr ? facts->minimumSize : 1;
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    const FormatFacts* facts = Facts(format);
    return facts != nullptr && facts->alpha;
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf;
}

bool IsFloatTextureFormat(TextureFormat format)
{
    return format == kTexFormatARGBFloat || format == kTexFormatRFloat || format == kTexFormatRGFloat ||
           format == kTexFormatRGBAFloat || format == kTexFormatRGBFloat;
}

bool IsPixelTextureFormat(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) ||
           (format >= kTexFormatRGBA4444 && format <= kTexFormatPackedTwoByte) ||
           format == kTexFormatRGBFloat || format == kTexFormatABGR32;
}

int GetASTCBlockEdge(TextureFormat format)
{
    static constexpr int kEdges[6] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGB_12x12)
        return kEdges[format - kTexFormatASTC_RGB_4x4];
    if (format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kEdges[format - kTexFormatASTC_RGBA_4x4];
    return 0;
}

const TextureFormatLayout& GetTextureFormatLayout(TextureFormat format)
{
    const TextureFormatLayout* layout = FindTextureFormatLayout(format);
    // RGBA32's layout is also that of every number without a row of its own.
    return layout != nullptr ? *layout : *FindTextureFormatLayout(kTexFormatRGBA32);
}

int MipLevelForSizeRatio(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    int byWidth = HighestBit(srcWidth) - HighestBit(dstWidth);
    int byHeight = HighestBit(srcHeight) - HighestBit(dstHeight);
    int level = byWidth > byHeight ? byWidth : byHeight;
    return level < 0 ? 0 : level;
}

bool IsDepthRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool RTFormatNeedsHalfFilterSupport(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatHalfColor || format == kRTFormatShadowMap ||
           format == kRTFormatHalf2 || format == kRTFormatHalf1;
}

bool IsFloatRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatFloat4 || format == kRTFormatFloat2 || format == kRTFormatFloat1;
}
