/*
 * Compresses RGBA32 pixels by gathering each 4 x 4 group into a small buffer and passing it to the
 * stb encoder. The mip chain routine calls the single-image one per level and moves its source and
 * output pointers past what that level used. Nothing is kept between calls, and the caller owns
 * both buffers.
 */
#include "runtime/graphics/texture/TextureCompression.h"

#include <algorithm>
#include <cstring>

#include "runtime/graphics/image/Image.h"

// The block encoder is the one of libstb-dev (a package the image code
// already uses): a good single-pass endpoint fit and an optimal alpha index
// search, fast enough for images loaded at run time.
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_dxt.h>
#pragma GCC diagnostic pop

namespace
{
// Zero doubles as the mark of an unsupported format, which both public functions test before doing
// any work.
int BlockBytes(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
        return 8;
    case kTexFormatDXT5:
        return 16;
    default:
        return 0;
    }
}
} // namespace

bool CompressImageDXT(TextureFormat format, const uint8_t* rgba32, int width, int height, uint8_t* blocks)
{
    const int blockBytes = BlockBytes(format);
    if (blockBytes == 0 || rgba32 == nullptr || blocks == nullptr || width < 1 || height < 1)
        return false;
    const bool alpha = format == kTexFormatDXT5;
    // Rounds up so a partial block still gets encoded: a width of 5 gives (5 + 3) / 4 = 2 blocks.
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    uint8_t texels[16 * 4];
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            for (int y = 0; y < 4; ++y)
            {
                const int row = std::min(by * 4 + y, height - 1);
                for (int x = 0; x < 4; ++x)
                {
                    // With a width of 5, the second block asks for columns 4 to 7 and reads column
                    // 4 each time, so nothing past the row is touched.
                    const int column = std::min(bx * 4 + x, width - 1);
                    std::memcpy(texels + (y * 4 + x) * 4, rgba32 + (int64_t(row) * width + column) * 4, 4);
                }
            }
            // DXT1 keeps no alpha; the encoder wants it constant then.
            if (!alpha)
                for (int i = 0; i < 16; ++i)
                    texels[i * 4 + 3] = 255;
            // The alpha argument also sets the output size, 16 bytes with it and 8 without, which
            // has to agree with blockBytes.
            stb_compress_dxt_block(blocks, texels, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            blocks += blockBytes;
        }
    }
    return true;
}

bool CompressMipChainDXT(TextureFormat format, const uint8_t* rgba32Chain, int width, int height,
                         int mipCount, uint8_t* blocks)
{
    if (BlockBytes(format) == 0 || mipCount < 1)
        return false;
    for (int level = 0; level < mipCount; ++level)
    {
        // Each side is halved separately and stops at 1, so 8 x 2 continues as 4 x 1, 2 x 1 and 1
        // x 1.
        const int levelWidth = std::max(width >> level, 1);
        const int levelHeight = std::max(height >> level, 1);
        if (!CompressImageDXT(format, rgba32Chain, levelWidth, levelHeight, blocks))
            return false;
        rgba32Chain += int64_t(levelWidth) * levelHeight * 4;
        // This step must equal the bytes just written: an 8 x 2 DXT1 level reads 64 bytes and
        // writes two blocks, 16 bytes.
        blocks += CalculateImageSize(levelWidth, levelHeight, format);
    }
    return true;
}
