/*
 * Fits texture data to what the device accepts. The 2-D path drops leading levels of a tightly
 * packed mip chain and sends the rest, while the cube path passes its data straight through. The
 * resampling side writes into shared texture data instead of the device: ResampleImageForUpload
 * pads compressed blocks directly where it can, and otherwise has ExtractMipImage choose a source
 * level, decode it if needed and blit it.
 */
#include "runtime/graphics/texture/TextureUpload.h"

#include <algorithm>
#include <bit>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/image/TextureDecompression.h"
#include "runtime/graphics/texture/SharedTextureData.h"

namespace
{
int NextPowerOfTwo(int value)
{
    if (value <= 1)
        return 1;
    return int(std::bit_ceil(uint32_t(value)));
}

int LevelSize(int size, int mip)
{
    return std::max(size >> mip, 1);
}
} // namespace

int GetGLTextureSize(int size, bool hasMipMap, TextureFormat format)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    int block = GetTextureFormatBlockSize(format);
    // Rounds up to whole blocks: with 4-pixel blocks, 130 becomes 132, which a power-of-two step
    // below would raise to 256.
    int result = (size + block - 1) / block * block;
    if (IsCompressedTextureFormat(format) && caps.npotSupport < 2 && caps.npotCompressedNeedsPowerOfTwo)
        result = NextPowerOfTwo(result);
    // A mipmapped texture needs support level 2 to keep an odd size; one without mips gets by with
    // level 1.
    bool supportTooLow = hasMipMap ? caps.npotSupport < 2 : caps.npotSupport == 0;
    if (supportTooLow)
        result = NextPowerOfTwo(result);
    return result;
}

bool UploadTexture2DToDevice(TextureID texture, const uint8_t* bytes, int64_t imageSize, int width,
                             int height, int mipCount, TextureFormat format, uint32_t uploadFlags,
                             int usageMode, int colorSpace, int masterLimit, GfxDevice& device)
{
    // The last level is never skipped, and a negative limit counts as 0. The loop then gives
    // levels back until both sides reach 8 pixels: 64 x 16 with 7 mips and a limit of 3 would be 8
    // x 2, then 16 x 4, and settles on skipping one level, 32 x 8.
    int skip = std::max(std::min(masterLimit, mipCount - 1), 0);
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;

    const uint8_t* pointer = bytes;
    int64_t offset = 0;
    int skipped = 0;
    auto skipLevel = [&]()
    {
        // The offset must grow by the level being dropped, so its size is taken before width and
        // height are halved.
        offset += CalculateImageSize(width, height, format);
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
        ++skipped;
    };
    for (int i = 0; i < skip; ++i)
        skipLevel();
    const int maximum = GetGraphicsCapabilities().maxTextureSize;
    while (skipped < mipCount - 1 && (width > maximum || height > maximum))
        skipLevel();

    // An offset past the end of the data would make the remaining length negative, so a chain that
    // is too short takes the placeholder as well.
    if (width > maximum || height > maximum || offset > imageSize)
    {
        static const uint8_t kPlaceholder[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(texture, kTexDim2D, kPlaceholder, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags,
                               usageMode, ColorSpace(colorSpace));
        return true;
    }
    pointer += offset;
    device.UploadTexture2D(texture, kTexDim2D, pointer, int(imageSize - offset), width, height, format,
                           mipCount - skipped, uploadFlags, usageMode, ColorSpace(colorSpace));
    return true;
}

bool UploadCubemapToDevice(TextureID texture, const uint8_t* bytes, int64_t totalSize, int64_t faceSize,
                           int size, int mipCount, TextureFormat format, uint32_t uploadFlags, int colorSpace,
                           GfxDevice& device)
{
    device.UploadTextureCube(texture, bytes, int(totalSize), int(faceSize), size, format, mipCount,
                             uploadFlags, ColorSpace(colorSpace));
    return true;
}

void ExtractMipImage(const SharedTextureData& source, ImageReference& destination, BlitMode blitMode,
                     bool chooseLevel, int image)
{
    if (!source.HasBytes() || source.GetWidth() <= 0 || source.GetHeight() <= 0)
        return;
    int level = 0;
    if (chooseLevel)
        level = std::min(MipLevelForSizeRatio(source.GetWidth(), source.GetHeight(), destination.GetWidth(),
                                              destination.GetHeight()),
                         source.GetMipCount() - 1);
    // A mip count of 0 turns the choice above into -1; this brings it back to the top level.
    level = std::max(level, 0);
    const int width = LevelSize(source.GetWidth(), level);
    const int height = LevelSize(source.GetHeight(), level);
    const TextureFormat format = source.GetFormat();
    const uint8_t* bytes = source.GetLevel(image, level);

    Image decoded;
    ImageReference levelImage;
    if (IsCompressedTextureFormat(format))
    {
        // Decoding goes into whole 4 x 4 blocks: a 10 x 6 level fills a 12 x 8 image, and the clip
        // below cuts it back to 10 x 6 so the padding isn't blitted.
        const int paddedWidth = (width + 3) / 4 * 4;
        const int paddedHeight = (height + 3) / 4 * 4;
        decoded.SetImage(paddedWidth, paddedHeight, kTexFormatRGBA32, true);
        if (decoded.GetImageData() == nullptr)
            return;
        DecompressTextureImage(format, width, height, level, bytes, CalculateImageSize(width, height, format),
                               paddedWidth, paddedHeight, decoded.GetImageData());
        levelImage = decoded.ClipImage(0, 0, width, height);
    }
    else
    {
        // The cast only satisfies the constructor; this image serves purely as a blit source, so
        // the shared bytes aren't written.
        levelImage = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                                    const_cast<uint8_t*>(bytes));
    }

    if (blitMode != kBlitCopy)
    {
        destination.BlitImage(levelImage, blitMode);
        return;
    }
    destination.BlitImage(levelImage, kBlitCopy);
    // The level may be larger than the destination, so the filled area is limited to the
    // destination's own size before its edges are repeated.
    PadImageEdges(destination, std::min(width, destination.GetWidth()),
                  std::min(height, destination.GetHeight()));
}

void ResampleImageForUpload(const SharedTextureData& source, SharedTextureData& destination, int image,
                            int mip, bool padded)
{
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || !destination.HasBytes())
        return;
    const int width = LevelSize(destination.GetWidth(), mip);
    const int height = LevelSize(destination.GetHeight(), mip);
    const TextureFormat format = destination.GetFormat();
    // Padding keeps the pixel scale, so compressed data can be handled in its own format without
    // decoding. Scaling can't, and goes through ExtractMipImage.
    if (padded && IsCompressedTextureFormat(format))
    {
        if (!source.HasBytes())
            return;
        // Compared with the size of the mip being filled, not the whole destination, so smaller
        // mips can draw on smaller source levels.
        int level = std::min(MipLevelForSizeRatio(source.GetWidth(), source.GetHeight(), width, height),
                             source.GetMipCount() - 1);
        level = std::max(level, 0);
        PadCompressedImage(format, source.GetLevel(image, level), LevelSize(source.GetWidth(), level),
                           LevelSize(source.GetHeight(), level), destination.GetLevel(image, mip), width,
                           height, true);
        return;
    }
    ImageReference level;
    if (!destination.GetImageReference(level, image, mip))
        return;
    ExtractMipImage(source, level, padded ? kBlitCopy : kBlitBilinearScale, true, image);
}
