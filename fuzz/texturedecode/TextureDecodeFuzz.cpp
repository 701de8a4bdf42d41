// Feeds arbitrary compressed levels to the software decoders, the region and
// pixel reads and the paddings: nothing may be read past the level's bytes or
// written past the destination.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
// The first six input bytes choose a format, a level size, a pixel and a region edge; the rest
// serve as image data for three passes. The whole-level decoder is handed their count as its
// bound. The pixel reads and the padding receive no byte count, so they work on buffers sized from
// the format and dimensions.
int Quiet(int, const char*, va_list)
{
    return 0;
}

const TextureFormat kFormats[] = {
    kTexFormatPVRTC_RGB2,     kTexFormatPVRTC_RGBA2,     kTexFormatPVRTC_RGB4,    kTexFormatPVRTC_RGBA4,
    kTexFormatETC_RGB4,       kTexFormatETC2_RGB,        kTexFormatETC2_RGBA1,    kTexFormatETC2_RGBA8,
    kTexFormatASTC_RGB_4x4,   kTexFormatASTC_RGB_5x5,    kTexFormatASTC_RGBA_6x6, kTexFormatASTC_RGBA_8x8,
    kTexFormatASTC_RGB_10x10, kTexFormatASTC_RGBA_12x12, kTexFormatDXT5,          kTexFormatEAC_RG};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleOutputHook(Quiet);
    if (size < 6)
        return 0;
    TextureFormat format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    int width = 1 + data[1] % 48, height = 1 + data[2] % 48;
    // The modulo keeps the pixel inside the level: data[1] of 49 gives width 2, and data[3] of 5
    // then gives x 1.
    int x = data[3] % width, y = data[4] % height;
    int region = 1 + data[5] % 8;
    data += 6;
    size -= 6;

    // The whole level, bounded by the bytes given.
    int dstWidth = (width + 15) / 16 * 16, dstHeight = (height + 15) / 16 * 16;
    // Both sides are rounded up to 16, so a 17 by 5 level gets 32 by 16 pixels, 2048 bytes.
    std::vector<uint8_t> out(size_t(dstWidth) * dstHeight * 4);
    DecompressTextureImage(format, width, height, 0, data, int64_t(size), dstWidth, dstHeight, out.data());

    // Pixel and region reads over a level of its stored size.
    std::vector<uint8_t> level(size_t(CalculateImageSize(width, height, format)));
    // A short input leaves the level's tail zero; a long one is cut.
    std::memcpy(level.data(), data, std::min(level.size(), size));
    GetImagePixel(level.data(), width, height, format, (data[0] & 1) != 0, x, y);
    GetImagePixelBilinear(level.data(), width, height, format, false, float(x) / width, float(y) / height);
    std::vector<ColorRGBA> colors(size_t(region) * region);
    GetImagePixelBlock32(level.data(), width, height, format, x, y, region, region, colors.data());
    // The block read above takes the region unclamped, but here it is cut at the edges: width 48,
    // x 46 and region 8 decode 2 columns.
    DecompressedRegion decoded = DecompressImageRegion(
        level.data(), width, height, format, x, y, std::min(region, width - x), std::min(region, height - y));
    if (decoded.buffer != nullptr)
        TAVRO_FREE(kMemTempAlloc, decoded.buffer);

    // Padding into a larger block image.
    int edge = GetASTCBlockEdge(format) != 0 ? GetASTCBlockEdge(format) : 4;
    int paddedWidth = width + region, paddedHeight = height + region;
    // Partial blocks count as whole: 10 pixels at edge 4 take 3 blocks.
    std::vector<uint8_t> padded(size_t((paddedWidth + edge - 1) / edge) * ((paddedHeight + edge - 1) / edge) *
                                16);
    std::vector<uint8_t> blocks(size_t((width + edge - 1) / edge) * ((height + edge - 1) / edge) * 16);
    std::memcpy(blocks.data(), data, std::min(blocks.size(), size));
    PadCompressedImage(format, blocks.data(), width, height, padded.data(), paddedWidth, paddedHeight, true);
    return 0;
}
