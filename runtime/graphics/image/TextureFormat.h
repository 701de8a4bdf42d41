#pragma once

#include <cstdint>

// One numbering of pixel encodings for textures, images, the device and the
// scripting interface. The underlying type is fixed so that other libraries can
// forward-declare the enumeration (`enum TextureFormat : int32_t;`).
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatTwoBytePixel = 9, // 2-byte pixels converted with the default layout
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPackedTwoByte = 21, // image size = width x height x 2
    kTexFormatUnsized22 = 22,
    kTexFormatRGBFloat = 23, // conversion only, not valid for creation
    kTexFormatCrunchDXT1 = 28,
    kTexFormatCrunchDXT5 = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_Signed = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_Signed = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatUnsized60 = 60,
    kTexFormatUnsized61 = 61,
    kTexFormatTotalCount = 62,
    kTexFormatABGR32 = 1000,              // conversion only: bytes A, B, G, R
    kTexFormatLuminance8 = 1001,          // the blitter's internal 8-bit luminance
    kTexFormatDefault = kTexFormatARGB32, // a texture with no format of its own
};

// Render-texture formats (0..21), numbered as the scripting interface numbers them.
enum RenderTextureFormat : int32_t
{
    kRTFormatColor = 0,     // the default LDR format of the base device
    kRTFormatDepth = 1,     // a depth-only texture
    kRTFormatHalfColor = 2, // the default HDR format where supported
    kRTFormatShadowMap = 3, // depth compared on sampling
    kRTFormatColor565 = 4,
    kRTFormatDefault = 7,    // replaced by the device's default LDR format
    kRTFormatDefaultHDR = 9, // replaced by the device's default HDR format
    kRTFormatFloat4 = 11,
    kRTFormatFloat2 = 12,
    kRTFormatHalf2 = 13,
    kRTFormatFloat1 = 14,
    kRTFormatHalf1 = 15,
    kRTFormatCount = 22,
};

// Pixel layout read by the generic pixel converter: 17 32-bit values.
// kind: 1 integer-normalized, 256 32-bit float, 65536 16-bit float (an
// integer, a float and a half byte packed low to high).
enum TextureFormatKind : int32_t
{
    kTextureFormatKindInteger = 1,
    kTextureFormatKindFloat = 256,
    kTextureFormatKindHalf = 65536,
};

// One channel: for integer kinds {bit count, shift, mask} of the pixel read as
// a little-endian word of the format's size; for float kinds {present 0/1,
// component index, 1 << index}. An absent channel is (0, 0, 0).
struct TextureFormatChannel
{
    int32_t bits;
    int32_t shift;
    int32_t mask;
};

struct TextureFormatLayout
{
    int32_t kind;
    int32_t bytesPerPixel;
    int32_t reserved[3];
    TextureFormatChannel alpha;
    TextureFormatChannel red;
    TextureFormatChannel green;
    TextureFormatChannel blue;

    constexpr bool IsInteger() const { return (kind & 0xFF) != 0; }
    constexpr bool IsFloat() const { return ((kind >> 8) & 0xFF) != 0; }
    constexpr bool IsHalf() const { return ((kind >> 16) & 0xFF) != 0; }
};
static_assert(sizeof(TextureFormatLayout) == 17 * 4, "17 32-bit values per format");

namespace TextureFormatLayouts
{
constexpr int kInt = kTextureFormatKindInteger;
constexpr int kFloat = kTextureFormatKindFloat;
constexpr int kHalf = kTextureFormatKindHalf;

constexpr TextureFormatChannel Bits(int count, int shift)
{
    return TextureFormatChannel{count, shift, int32_t(((1u << count) - 1u) << shift)};
}
constexpr TextureFormatChannel Component(int index)
{
    return TextureFormatChannel{1, index, 1 << index};
}
constexpr TextureFormatChannel kNone{0, 0, 0};

struct LayoutRow
{
    TextureFormat format;
    TextureFormatLayout layout;
};

// The layout of every format whose pixels are read and written one by one: the
// one description of them, from which the blitter's converters and the pixel
// reads and writes are made.
// clang-format off
constexpr LayoutRow kLayouts[] = {
    {kTexFormatAlpha8,    {kInt,    1, {}, Bits(8, 0),   kNone,        kNone,        kNone}},
    {kTexFormatARGB4444,  {kInt,    2, {}, Bits(4, 12),  Bits(4, 8),   Bits(4, 4),   Bits(4, 0)}},
    {kTexFormatRGB24,     {kInt,    3, {}, kNone,        Bits(8, 0),   Bits(8, 8),   Bits(8, 16)}},
    {kTexFormatRGBA32,    {kInt,    4, {}, Bits(8, 24),  Bits(8, 0),   Bits(8, 8),   Bits(8, 16)}},
    {kTexFormatARGB32,    {kInt,    4, {}, Bits(8, 0),   Bits(8, 8),   Bits(8, 16),  Bits(8, 24)}},
    {kTexFormatARGBFloat, {kFloat, 16, {}, Component(0), Component(1), Component(2), Component(3)}},
    {kTexFormatRGB565,    {kInt,    2, {}, kNone,        Bits(5, 11),  Bits(6, 5),   Bits(5, 0)}},
    {kTexFormatBGR24,     {kInt,    3, {}, kNone,        Bits(8, 16),  Bits(8, 8),   Bits(8, 0)}},
    {kTexFormatRGBA4444,  {kInt,    2, {}, Bits(4, 0),   Bits(4, 12),  Bits(4, 8),   Bits(4, 4)}},
    {kTexFormatBGRA32,    {kInt,    4, {}, Bits(8, 24),  Bits(8, 16),  Bits(8, 8),   Bits(8, 0)}},
    {kTexFormatRHalf,     {kHalf,   2, {}, kNone,        Component(0), kNone,        kNone}},
    {kTexFormatRGHalf,    {kHalf,   4, {}, kNone,        Component(0), Component(1), kNone}},
    {kTexFormatRGBAHalf,  {kHalf,   8, {}, Component(3), Component(0), Component(1), Component(2)}},
    {kTexFormatRFloat,    {kFloat,  4, {}, kNone,        Component(0), kNone,        kNone}},
    {kTexFormatRGFloat,   {kFloat,  8, {}, kNone,        Component(0), Component(1), kNone}},
    {kTexFormatRGBAFloat, {kFloat, 16, {}, Component(3), Component(0), Component(1), Component(2)}},
    {kTexFormatRGBFloat,  {kFloat, 12, {}, kNone,        Component(0), Component(1), Component(2)}},
    {kTexFormatABGR32,    {kInt,    4, {}, Bits(8, 0),   Bits(8, 24),  Bits(8, 16),  Bits(8, 8)}},
};
// clang-format on
} // namespace TextureFormatLayouts

// The layout of a format with a row of its own, or null.
constexpr const TextureFormatLayout* FindTextureFormatLayout(TextureFormat format)
{
    for (const TextureFormatLayouts::LayoutRow& row : TextureFormatLayouts::kLayouts)
        if (row.format == format)
            return &row.layout;
    return nullptr;
}

// An integer channel of n bits widened to 8 by repeating its bits (4 bits: v * 17).
constexpr uint8_t WidenChannelTo8Bits(uint32_t value, int bits)
{
    return bits >= 8 ? uint8_t(value) : uint8_t((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

int GetBytesPerPixel(TextureFormat format);
constexpr int GetMaxBytesPerPixel()
{
    return 16;
}
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
// 0 for compressed formats.
int GetUncompressedBytesPerPixel(TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
// 4 for the 4x4-block families (DXT, ETC, ATC, EAC, ETC2); 1 otherwise.
int GetTextureFormatBlockSize(TextureFormat format);
int GetMinimumTextureDimension(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
// Formats whose pixels an image view can hold (1-8, 13-21, 23, 1000).
bool IsPixelTextureFormat(TextureFormat format);
// ASTC block edge for 48-59, 0 otherwise.
int GetASTCBlockEdge(TextureFormat format);
// A format without a row of its own reads as RGBA32.
const TextureFormatLayout& GetTextureFormatLayout(TextureFormat format);

// The source mip level whose size is closest to a destination size.
int MipLevelForSizeRatio(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

bool IsDepthRTFormat(RenderTextureFormat format);
bool RTFormatNeedsHalfFilterSupport(RenderTextureFormat format);
bool IsFloatRTFormat(RenderTextureFormat format);
