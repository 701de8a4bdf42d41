/*
 * Converts pixels of an image level between their stored texture format and float or 8-bit
 * colours, singly, blended or as rectangles. An uncompressed pixel is described by a layout:
 * integer formats pass through a little-endian word and bit fields, float and half formats through
 * component indices. Compressed levels are read only, by decoding the blocks around the request
 * into a temporary RGBA32 buffer that is copied out and freed. Rectangle calls check their
 * arguments before touching pixels, while single reads wrap or clamp their coordinates. The
 * functions at the end work out HDR decode vectors and unpack normal maps in place.
 */
#include "runtime/graphics/image/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/foundation/color/HalfFloat.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageBlitter.h"
#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
const char* const kMessageA =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
    "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kMessageB =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

// The engine's shared float-to-half tables, built on first use.
HalfFloatTables& SharedHalfTables()
{
    // The initialiser runs once, on the first call; C++ makes other threads arriving meanwhile
    // wait, so none sees half-built tables.
    static HalfFloatTables tables = []
    {
        HalfFloatTables built;
        BuildHalfFloatTables(built);
        return built;
    }();
    return tables;
}

inline uint16_t Load16(const uint8_t* p)
{
    // Copied with memcpy because a pixel pointer need not be aligned for the wider type.
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
inline float LoadFloat(const uint8_t* p, int index)
{
    float v;
    // The index counts floats, not bytes, so index 2 reads bytes 8 to 11.
    std::memcpy(&v, p + 4 * index, 4);
    return v;
}
inline void StoreFloat(uint8_t* p, int index, float v)
{
    std::memcpy(p + 4 * index, &v, 4);
}
inline float Half(const uint8_t* p, int index)
{
    return Blitter::HalfToFloat(Load16(p + 2 * index));
}

// 0 at or below 0 (and for NaN), the field maximum above 1, else x * max + 0.5 truncated.
inline uint32_t ToField(float x, uint32_t maximum)
{
    // Written as a negation because comparisons with NaN are false: a plain x <= 0 test would let
    // NaN reach the integer cast below, which is undefined for it.
    if (!(x > 0.0f))
        return 0;
    if (x > 1.0f)
        return maximum;
    // Adding 0.5 before truncation rounds to nearest: 0.5 in a 5-bit field is 15.5 + 0.5, stored
    // as 16.
    return uint32_t(x * float(maximum) + 0.5f);
}

bool IsBlockEdgeFour(TextureFormat format)
{
    // These ranges depend on the numeric order of the format values, so a new value placed inside
    // one is taken for a 4 x 4 block format.
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatETC_RGB4 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8);
}

bool IsPVRTC(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

int RoundUp(int64_t value, int multiple)
{
    // Integer division drops the remainder, so 5 rounded to a multiple of 4 is 8 / 4 * 4 = 8, and
    // 8 stays 8. The value must not be negative.
    return int((value + multiple - 1) / multiple * multiple);
}

int Wrap(int value, int size, bool clamp)
{
    if (value >= 0 && value < size)
        return value;
    // An empty dimension has no valid coordinate; answering 0 here keeps the remainder below from
    // dividing by zero.
    if (size < 1)
        return 0;
    if (clamp)
        return value < 0 ? 0 : size - 1;
    // The C++ remainder takes the sign of the dividend, hence the correction: with size 4, -1
    // gives -1 and then 3, while 5 gives 1.
    int wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

// The block that is 16 bytes of one sub-block row: bytes per block of the
// 4 x 4 families, ASTC's 16.
int BlockBytes(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_Signed:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        return 8;
    default:
        return 16;
    }
}

ColorRGBAf BytesToColor(const uint8_t* p)
{
    return ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

// The common checks of the block reads; logs and answers false.
bool CheckBlockRectangle(int width, int height, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The sums are made in 64 bits, as x + w could overflow an int and appear to fit.
    if (x >= 0 && y >= 0 && int64_t(x) + w <= width && int64_t(y) + h <= height)
        return true;
    char message[256] = {};
    // Each failing test overwrites the message, so a rectangle that is outside on several sides
    // logs one error, for the last test that failed.
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (int64_t(x) + w > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, w,
                      width);
    if (int64_t(y) + h > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, h,
                      height);
    ErrorString(message);
    return false;
}

// Decodes the rectangle and hands each of its pixels (RGBA32 bytes) to out,
// row-major; false when the format or rectangle cannot be read.
template <class Out>
bool ReadCompressedRectangle(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                             int w, int h, Out out)
{
    // PVRTC is decoded only as a whole level, so a partial rectangle is refused before anything is
    // allocated.
    if (IsPVRTC(format) && (x != 0 || y != 0 || w != width || h != height))
        return false;
    DecompressedRegion region = DecompressImageRegion(data, width, height, format, x, y, w, h);
    if (region.buffer == nullptr)
        return false;
    for (int row = 0; row < h; ++row)
    {
        // The decoded buffer starts at a block corner, so the rectangle's origin inside it is
        // added. With origin (2, 1) and a buffer 8 pixels wide, the first pixel starts at byte (1
        // * 8 + 2) * 4 = 40.
        const uint8_t* src =
            region.buffer + (int64_t(region.originY + row) * region.bufferWidth + region.originX) * 4;
        for (int column = 0; column < w; ++column)
            out(row * w + column, src + column * 4);
    }
    // The pointers handed to out end here, so out must copy what it needs. A failed decode returns
    // earlier, without calling out at all.
    TAVRO_FREE(kMemTempAlloc, region.buffer);
    return true;
}

// The layout of a format whose pixels are read and written one by one; null,
// with the error, for any other.
const TextureFormatLayout* PixelLayout(TextureFormat format, const char* unsupported)
{
    const TextureFormatLayout* layout = FindTextureFormatLayout(format);
    if (layout == nullptr)
        ErrorString(unsupported);
    return layout;
}

// The layout's channels in the order r, g, b, a.
template <class Visit> void ForEachChannel(const TextureFormatLayout& layout, Visit visit)
{
    // Absent channels are visited too, with a bit count of 0, so each visitor must test for that
    // itself.
    visit(0, layout.red);
    visit(1, layout.green);
    visit(2, layout.blue);
    visit(3, layout.alpha);
}

// An integer pixel as the little-endian word of its size that its layout describes.
uint32_t LoadWord(const uint8_t* p, int bytes)
{
    uint32_t word = 0;
    // Byte 0 becomes the lowest bits whatever the host's byte order: the bytes 1F F8 load as
    // 0xF81F. At most 4 bytes fit.
    for (int i = 0; i < bytes; ++i)
        word |= uint32_t(p[i]) << (8 * i);
    return word;
}
void StoreWord(uint8_t* p, int bytes, uint32_t word)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(word >> (8 * i));
}
uint32_t FieldMaximum(TextureFormatChannel channel)
{
    // A 5-bit channel gives 31. An absent channel gives 0, which is why callers test the bit count
    // before dividing by this.
    return (1u << channel.bits) - 1u;
}
uint32_t Field(uint32_t word, TextureFormatChannel channel)
{
    return (word >> channel.shift) & FieldMaximum(channel);
}

// A float or half component of a pixel by its index.
float LoadComponent(const uint8_t* p, const TextureFormatLayout& layout, int index)
{
    return layout.IsHalf() ? Half(p, index) : LoadFloat(p, index);
}
void StoreComponent(uint8_t* p, const TextureFormatLayout& layout, int index, float value)
{
    if (layout.IsHalf())
        Store16(p + 2 * index, FloatToHalf(value));
    else
        StoreFloat(p, index, value);
}

float ToLinear(float v)
{
    // The sRGB curve applies below 1, with its straight segment near black. Values above 1, which
    // intensities can reach, use a plain 2.2 power, and 1 maps exactly to 1.
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}
} // namespace

uint16_t FloatToHalf(float value)
{
    return FloatToHalf(SharedHalfTables(), value);
}

ColorRGBAf PixelToColor(const uint8_t* p, TextureFormat format)
{
    const TextureFormatLayout* layout = PixelLayout(format, kMessageA);
    if (layout == nullptr)
        return ColorRGBAf();
    float values[4]; // r, g, b, a; absent channels are 1
    if (layout->IsInteger())
    {
        // Dividing by the field's own maximum makes an all-ones field exactly 1 at any width; a
        // 5-bit 16 becomes 16 / 31, about 0.516.
        uint32_t word = LoadWord(p, layout->bytesPerPixel);
        ForEachChannel(
            *layout, [&](int c, TextureFormatChannel channel)
            { values[c] = channel.bits == 0 ? 1.0f : Field(word, channel) / float(FieldMaximum(channel)); });
    }
    else
        ForEachChannel(*layout, [&](int c, TextureFormatChannel channel)
                       { values[c] = channel.bits == 0 ? 1.0f : LoadComponent(p, *layout, channel.shift); });
    // For float and half layouts the channel's shift served above as a component index, not a bit
    // position, and the values were not limited to 0..1.
    return ColorRGBAf(values[0], values[1], values[2], values[3]);
}

ColorRGBA PixelToColor32(const uint8_t* p, TextureFormat format)
{
    const TextureFormatLayout* layout = PixelLayout(format, kMessageA);
    if (layout == nullptr)
        return ColorRGBA();
    uint8_t values[4]; // r, g, b, a; absent channels are 255
    if (layout->IsInteger())
    {
        // Integer channels are widened straight to 8 bits, without a detour through float.
        uint32_t word = LoadWord(p, layout->bytesPerPixel);
        ForEachChannel(*layout,
                       [&](int c, TextureFormatChannel channel) {
                           values[c] = channel.bits == 0
                                           ? 255
                                           : WidenChannelTo8Bits(Field(word, channel), channel.bits);
                       });
    }
    else
    {
        // Float and half pixels are limited to 0..1 on the way to bytes, so 3.5 becomes 255 and
        // NaN becomes 0.
        ColorRGBAf color = PixelToColor(p, format);
        const float components[4] = {color.r, color.g, color.b, color.a};
        for (int c = 0; c < 4; ++c)
            values[c] = uint8_t(ToField(components[c], 255));
    }
    return ColorRGBA(values[0], values[1], values[2], values[3]);
}

void PixelFromColor(uint8_t* p, const ColorRGBAf& c, TextureFormat format)
{
    const TextureFormatLayout* layout = PixelLayout(format, kMessageB);
    if (layout == nullptr)
        return;
    const float components[4] = {c.r, c.g, c.b, c.a};
    if (layout->IsInteger())
    {
        // The word starts at zero and replaces the whole pixel, so bits that belong to no channel
        // are cleared rather than kept.
        uint32_t word = 0;
        ForEachChannel(*layout,
                       [&](int index, TextureFormatChannel channel)
                       {
                           if (channel.bits != 0)
                               word |= ToField(components[index], FieldMaximum(channel)) << channel.shift;
                       });
        StoreWord(p, layout->bytesPerPixel, word);
    }
    else
        ForEachChannel(*layout,
                       [&](int index, TextureFormatChannel channel)
                       {
                           // Components are stored without limiting them to 0..1, unlike the
                           // integer fields; colour channels that the format lacks are dropped.
                           if (channel.bits != 0)
                               StoreComponent(p, *layout, channel.shift, components[index]);
                       });
}

bool IsDecodableCompressedFormat(TextureFormat format)
{
    // The range relies on the order of the format values. A format added inside it is accepted
    // here, so its block edge and block size must also be right in DecompressImageRegion.
    return IsPVRTC(format) || format == kTexFormatETC_RGB4 ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatASTC_RGBA_12x12);
}

DecompressedRegion DecompressImageRegion(const uint8_t* data, int width, int height, TextureFormat format,
                                         int x, int y, int regionWidth, int regionHeight)
{
    // The origin starts as (x, y), which suits PVRTC because its buffer holds the whole level; the
    // block path below replaces it with the offset inside the first block. The position is not
    // checked here: the readers in this file check or wrap it first.
    DecompressedRegion region{nullptr, 0, x, y};
    if (!IsDecodableCompressedFormat(format) || width <= 0 || height <= 0 || regionWidth <= 0 ||
        regionHeight <= 0)
        return region;
    // The level holds what the sizes table gives it; blocks past that are zero.
    int64_t levelSize = CalculateImageSize(width, height, format);
    if (IsPVRTC(format))
    {
        region.buffer = static_cast<uint8_t*>(
            TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(width) * uint64_t(height) * 4, 16));
        region.bufferWidth = width;
        // A failed decode frees the buffer and nulls the pointer, since a null buffer is how
        // callers learn of failure and they free only a buffer they receive.
        if (!DecompressTextureImage(format, width, height, 0, data, levelSize, width, height, region.buffer))
        {
            TAVRO_FREE(kMemTempAlloc, region.buffer);
            region.buffer = nullptr;
        }
        return region;
    }
    // An edge of 0 is taken to mean that the format is not ASTC.
    int edge = GetASTCBlockEdge(format);
    if (edge == 0)
        edge = IsBlockEdgeFour(format) ? 4 : 1;
    // The rectangle is widened to whole blocks. With edge 4, a 3 x 2 rectangle at (6, 5) starts at
    // block corner (4, 4), needs 8 columns and 4 rows, and has its first pixel at (2, 1) in the
    // buffer.
    int x0 = x / edge * edge, y0 = y / edge * edge;
    int columns = RoundUp(int64_t(x) + regionWidth - x0, edge);
    int rows = RoundUp(int64_t(y) + regionHeight - y0, edge);
    region.buffer =
        static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(columns) * rows * 4, 16));
    region.bufferWidth = columns;
    region.originX = x - x0;
    region.originY = y - y0;
    // Strips of whole blocks: a block row of the level is ceil(width / edge) blocks.
    int64_t blockBytes = BlockBytes(format);
    int64_t blocksPerRow = (int64_t(width) + edge - 1) / edge;
    // Each pass decodes one row of blocks as a small image of its own, because the wanted blocks
    // are adjacent in the source only within a block row.
    for (int s = y0, strip = 0; s < y0 + rows; s += edge, ++strip)
    {
        // For a level 10 pixels wide with edge 4 there are 3 blocks per row, so with 8-byte blocks
        // the block at pixel (4, 4) starts at (1 * 3 + 1) * 8 = 32.
        int64_t offset = (int64_t(s / edge) * blocksPerRow + x0 / edge) * blockBytes;
        // A strip starting past the level's end gets a length of 0 and a null source, so no
        // pointer beyond the data is formed.
        int64_t available = std::max<int64_t>(levelSize - offset, 0);
        const uint8_t* source = available > 0 ? data + offset : nullptr;
        DecompressTextureImage(format, columns, edge, 0, source, available, columns, edge,
                               region.buffer + int64_t(strip) * edge * columns * 4);
    }
    return region;
}

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x,
                         int y)
{
    x = Wrap(x, width, clamp);
    y = Wrap(y, height, clamp);
    if (IsCompressedTextureFormat(format))
    {
        ColorRGBAf color(1, 1, 1, 1);
        // Block formats decode just the block holding the pixel. PVRTC must decode the full level
        // for one pixel, so repeated single reads of it are costly.
        if (!IsDecodableCompressedFormat(format) ||
            !ReadCompressedRectangle(data, width, height, format, IsPVRTC(format) ? 0 : x,
                                     IsPVRTC(format) ? 0 : y, IsPVRTC(format) ? width : 1,
                                     IsPVRTC(format) ? height : 1,
                                     [&](int index, const uint8_t* p)
                                     {
                                         // For PVRTC the callback sees the level's pixels in
                                         // row-major order and keeps the one whose index matches;
                                         // otherwise it is called once.
                                         if (!IsPVRTC(format) || index == y * width + x)
                                             color = BytesToColor(p);
                                     }))
        {
            ErrorString(kMessageA);
            return ColorRGBAf(1, 1, 1, 1);
        }
        return color;
    }
    int bytes = GetBytesPerPixel(format);
    // Rows are taken as tightly packed, width * bytes apart, and the offset is computed in 64 bits
    // for large levels.
    return PixelToColor(data + (int64_t(y) * width + x) * bytes, format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                                 float u, float v)
{
    // Coordinates far outside the image (or not numbers) are kept to a range
    // that still wraps and clamps like the coordinates themselves.
    auto limit = [](float value)
    { return std::isnan(value) ? 0.0f : std::clamp(value, -1073741824.0f, 1073741824.0f); };
    // Whole numbers fall on pixels, with no half-pixel shift: at width 4, u = 0.5 gives 2.0 and
    // reads column 2 alone, while u = 0.625 gives 2.5 and mixes columns 2 and 3 equally. The limit
    // leaves room for x0 + 1 in an int.
    float fx = limit(u * float(width)), fy = limit(v * float(height));
    float floorX = std::floor(fx), floorY = std::floor(fy);
    float tx = fx - floorX, ty = fy - floorY;
    int x0 = int(floorX), y0 = int(floorY);
    ColorRGBAf c[4];
    // Tested up front so that an unreadable format logs one error instead of one for each of the
    // four pixels.
    if (IsCompressedTextureFormat(format) && !IsDecodableCompressedFormat(format))
    {
        ErrorString(kMessageA);
        return ColorRGBAf(1, 1, 1, 1);
    }
    // When the four neighbours lie inside the level, one 2 x 2 read replaces four separate
    // decodes. At the borders each pixel is read alone, because only GetImagePixel wraps or
    // clamps; PVRTC takes that path too, as partial rectangles are refused for it.
    bool inside = x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height;
    if (IsCompressedTextureFormat(format) && inside && !IsPVRTC(format))
        GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, c);
    else
        for (int i = 0; i < 4; ++i)
            c[i] = GetImagePixel(data, width, height, format, clamp, x0 + (i & 1), y0 + (i >> 1));
    // Blends along x within each row, then along y between the rows; with tx = 0.25 and ty = 0 the
    // result is 0.75 a + 0.25 b.
    auto mix = [&](float a, float b, float cc, float d)
    { return (a * (1 - tx) + b * tx) * (1 - ty) + (cc * (1 - tx) + d * tx) * ty; };
    return ColorRGBAf(mix(c[0].r, c[1].r, c[2].r, c[3].r), mix(c[0].g, c[1].g, c[2].g, c[3].g),
                      mix(c[0].b, c[1].b, c[2].b, c[3].b), mix(c[0].a, c[1].a, c[2].a, c[3].a));
}

namespace
{
bool IsBlockReadFormat(TextureFormat format)
{
    // This list differs from the one SetImagePixelBlock accepts: BGRA32 can be read as a block but
    // not written, while RHalf and RFloat can be written but not read.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

template <class Color, class FromBytes, class FromPixel>
bool ReadBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int w, int h,
               Color* colors, FromBytes fromBytes, FromPixel fromPixel)
{
    // The output must have room for w * h colours. Every refusal happens before the first colour
    // is stored, so a false answer leaves the output untouched.
    if (!CheckBlockRectangle(width, height, x, y, w, h))
        return false;
    if (IsCompressedTextureFormat(format))
    {
        if (IsDecodableCompressedFormat(format) &&
            ReadCompressedRectangle(data, width, height, format, x, y, w, h,
                                    [&](int index, const uint8_t* p) { colors[index] = fromBytes(p); }))
            return true;
        ErrorString(kMessageA);
        return false;
    }
    if (!IsBlockReadFormat(format))
    {
        ErrorString(kMessageA);
        return false;
    }
    int bytes = GetBytesPerPixel(format);
    for (int row = 0; row < h; ++row)
    {
        const uint8_t* src = data + (int64_t(y + row) * width + x) * bytes;
        for (int column = 0; column < w; ++column)
            colors[row * w + column] = fromPixel(src + column * bytes);
    }
    return true;
}
} // namespace

bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    return ReadBlock(data, width, height, format, x, y, blockWidth, blockHeight, colors, BytesToColor,
                     [format](const uint8_t* p)
                     {
                         if (format == kTexFormatRGBAFloat)
                         {
                             ColorRGBAf c;
                             // Copies the 16 bytes as they are, which relies on ColorRGBAf being
                             // four packed floats in the order r, g, b, a.
                             std::memcpy(&c, p, 16);
                             return c;
                         }
                         return PixelToColor(p, format);
                     });
}

bool GetImagePixelBlock32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                          int blockWidth, int blockHeight, ColorRGBA* colors)
{
    return ReadBlock(
        data, width, height, format, x, y, blockWidth, blockHeight, colors,
        [](const uint8_t* p) { return ColorRGBA(p[0], p[1], p[2], p[3]); },
        [format](const uint8_t* p) { return PixelToColor32(p, format); });
}

bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    // All checks come before the first write, so a refused call leaves the image unchanged.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kMessageB);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is made in 64 bits; 65536 * 65536 would overflow an int and could let a short
    // array through.
    if (int64_t(colorCount) < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    // The number of leading floats copied directly from each colour; 0 sends the pixel through
    // PixelFromColor instead. RGFloat copies 2, that is r and g in 8 bytes.
    int floats = 0;
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
        break;
    case kTexFormatRFloat:
        floats = 1;
        break;
    case kTexFormatRGFloat:
        floats = 2;
        break;
    case kTexFormatRGBAFloat:
        floats = 4;
        break;
    default:
        ErrorString(kMessageB);
        return false;
    }
    int bytes = GetBytesPerPixel(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* dst = data + (int64_t(y + row) * width + x) * bytes;
        for (int column = 0; column < blockWidth; ++column)
        {
            const ColorRGBAf& color = colors[row * blockWidth + column];
            if (floats != 0)
                std::memcpy(dst + column * bytes, &color, size_t(floats) * 4);
            else
                PixelFromColor(dst + column * bytes, color, format);
        }
    }
    return true;
}

HDRDecodeValues GetTextureHDRDecodeValues(int usageMode, bool linear)
{
    // Only modes 1, 7, 2 and 5 depend on linear, and only mode 4 has a z other than 0.
    switch (usageMode)
    {
    case 1:
    case 7:
        return linear ? HDRDecodeValues{4.594794f, 0.01f, 0, 0} : HDRDecodeValues{2, 0.01f, 0, 0};
    case 2:
    case 5:
        return linear ? HDRDecodeValues{34.493244f, 2.2f, 0, 0} : HDRDecodeValues{5, 1, 0, 0};
    case 4:
        return HDRDecodeValues{2, 0.01f, -1, 0};
    default:
        return HDRDecodeValues{1, 0.01f, 0, 0};
    }
}

HDRDecodeValues GetTextureHDRDecodeValuesWithIntensity(int usageMode, bool linear, float intensity)
{
    // Starts from the plain values and replaces x alone. Mode 4 and the modes not listed below
    // ignore the intensity.
    HDRDecodeValues values = GetTextureHDRDecodeValues(usageMode, linear);
    switch (usageMode)
    {
    case 1:
    case 7:
        // The doubling happens before the conversion to linear. At intensity 1 this gives
        // ToLinear(2), about 4.5948, in line with the plain value.
        values.x = linear ? ToLinear(2 * intensity) : 2 * intensity;
        break;
    case 2:
    case 5:
        // Here only the intensity is converted; at 1 it stays exactly 1 and x equals the plain
        // value.
        values.x = linear ? ToLinear(intensity) * 34.493244f : 5 * intensity;
        break;
    case 0:
        values.x = linear ? ToLinear(intensity) : intensity;
        break;
    default:
        break;
    }
    return values;
}

void UnpackNormalMapImage(ImageReference& image)
{
    uint8_t* p = image.GetImageData();
    if (p == nullptr || image.GetFormat() != kTexFormatRGBA32)
        return;
    int64_t count = int64_t(image.GetWidth()) * image.GetHeight();
    for (int64_t i = 0; i < count; ++i, p += 4)
    {
        // Bytes 0..255 map to -1..1, so 255 gives 1 and 0 gives -1.
        float nx = p[3] / 255.0f * 2 - 1;
        float ny = p[1] / 255.0f * 2 - 1;
        // Takes z as the positive root that makes the normal unit length. If x and y are already
        // too long, as when both bytes are 255 and the sum under the root is -1, the result is NaN
        // and blue stays 0.
        float z = std::sqrt(1 - nx * nx - ny * ny);
        uint8_t blue = 0;
        if (!std::isnan(z))
        {
            float scaled = z * 255.0f;
            // The cast truncates: with both source bytes at 128, z * 255 is about 254.996 and is
            // stored as 254.
            blue = scaled > 255.0f ? 255 : uint8_t(scaled);
        }
        // Red must take x from alpha before alpha is overwritten with 255 below. Green already
        // holds y and is left alone.
        p[0] = p[3];
        p[2] = blue;
        p[3] = 255;
    }
}
