#pragma once

#include <cstdint>

#include "runtime/gfxdevice/TextureFormatTypes.h"

// Block compression of RGBA32 pixels into DXT1 (format 10, colour only) or
// DXT5 (format 12, colour and interpolated alpha), for textures asked to stay
// compressed when they are loaded from images.

// Compresses one width x height RGBA32 image (rows in memory order) into the
// format's 4 x 4 blocks, row of blocks by row of blocks; edge blocks repeat
// the last column and row. blocks holds CalculateImageSize of the size.
// False for any other format or a size below 1.
bool CompressImageDXT(TextureFormat format, const uint8_t* rgba32, int width, int height, uint8_t* blocks);

// Compresses mipCount levels of an RGBA32 mip chain (levels one after the
// other, each half the size of the one before, at least 1) into the format's
// chain laid out the same way.
bool CompressMipChainDXT(TextureFormat format, const uint8_t* rgba32Chain, int width, int height,
                         int mipCount, uint8_t* blocks);
