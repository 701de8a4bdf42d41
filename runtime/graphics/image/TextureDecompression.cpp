/*
 * Chooses a software decoder for a compressed texture format, and separately tells the console
 * which format family has to be decompressed. The decode path checks sizes and destination, turns
 * a missing source into an empty one, then hands the arguments to the PVRTC, ETC or ASTC decoder.
 * The two functions share no state and neither calls the other, so a caller that wants the message
 * asks for it itself.
 */
#include "runtime/graphics/image/TextureDecompression.h"

#include "runtime/foundation/logging/Logging.h"

namespace
{
// Both ends of a row are inclusive. The rows do not overlap, so their order in the table does not
// affect which text is found.
struct WarningRow
{
    int32_t first, last;
    const char* text;
};

// clang-format off
const WarningRow kWarnings[] = {
    {10, 12, "WARNING: DXT texture format is not supported, decompressing texture\n"},
    {30, 33, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
    {34, 34, "WARNING: ETC texture format is not supported, decompressing texture\n"},
    {35, 36, "WARNING: ATC texture format is not supported, decompressing texture\n"},
    {41, 44, "WARNING: EAC texture format is not supported, decompressing texture\n"},
    {45, 47, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
    {48, 59, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
    {28, 29, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
};
// clang-format on
} // namespace

void PrintDecompressionWarning(TextureFormat format)
{
    for (const WarningRow& row : kWarnings)
        if (format >= row.first && format <= row.last)
        {
            ConsolePrintf("%s", row.text);
            return;
        }
    // Reached by a number that no row covers, such as 60, so the message carries the number
    // instead of a family name.
    ConsolePrintf("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n",
                  int(format));
}

bool DecompressTextureImage(TextureFormat format, int width, int height, int /*mipLevel*/,
                            const uint8_t* source, int64_t sourceSize, int dstWidth, int dstHeight,
                            uint8_t* destination)
{
    if (width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0 || destination == nullptr)
        return false;
    // A null source with a nonzero size would let a decoder read through the null pointer; with
    // size 0 every block counts as missing.
    if (source == nullptr)
        sourceSize = 0;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return DecompressPVRTC(true, width, height, source, sourceSize, dstWidth, dstHeight, destination);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return DecompressPVRTC(false, width, height, source, sourceSize, dstWidth, dstHeight, destination);
    // ETC1 data goes through the ETC2 RGB decoder, which is possible because ETC2 extends ETC1.
    // DecompressETC returns nothing, so success is reported here.
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
        DecompressETC(kETCDecodeRGB, width, height, source, sourceSize, dstWidth, dstHeight, destination);
        return true;
    case kTexFormatETC2_RGBA1:
        DecompressETC(kETCDecodePunchThrough, width, height, source, sourceSize, dstWidth, dstHeight,
                      destination);
        return true;
    case kTexFormatETC2_RGBA8:
        DecompressETC(kETCDecodeRGBA8, width, height, source, sourceSize, dstWidth, dstHeight, destination);
        return true;
    default:
        break;
    }
    // The twelve ASTC formats differ here only in their square block edge: format 56 gives 6,
    // hence 6x6 blocks. An edge of 0 means the format is not ASTC.
    if (int edge = GetASTCBlockEdge(format); edge != 0)
        return DecompressASTC(edge, edge, width, height, source, sourceSize, dstWidth, dstHeight,
                              destination);
    return false;
}
