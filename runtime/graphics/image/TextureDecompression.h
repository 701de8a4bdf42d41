#pragma once

#include <cstdint>

#include "runtime/graphics/image/TextureFormat.h"

// Software decompression of compressed texture levels to RGBA32 (bytes R, G,
// B, A), row 0 first, with a row pitch of dstWidth x 4 bytes. The device's
// upload uses it for formats it cannot sample; pixel reads use it too.
//
// source holds sourceSize bytes of one level: a decoder reads no byte past
// them and treats the blocks that are missing as zero bytes. The destination
// holds dstWidth x dstHeight pixels; callers pass sizes rounded up to whole
// blocks, and nothing is written outside the destination. Returns true for the
// decodable formats (PVRTC, ETC1, ETC2 and ASTC); false, with nothing written,
// for every other format and for PVRTC sizes that are not powers of two.
bool DecompressTextureImage(TextureFormat format, int width, int height, int mipLevel, const uint8_t* source,
                            int64_t sourceSize, int dstWidth, int dstHeight, uint8_t* destination);

// The console warning of an upload that decompresses a format the device lacks.
void PrintDecompressionWarning(TextureFormat format);

// The single-family decoders behind DecompressTextureImage.
bool DecompressPVRTC(bool twoBitsPerPixel, int width, int height, const uint8_t* source, int64_t sourceSize,
                     int dstWidth, int dstHeight, uint8_t* destination);
enum ETCDecodeKind : int32_t
{
    kETCDecodeRGB = 0,      // ETC1 and ETC2 RGB
    kETCDecodePunchThrough, // ETC2 RGB with 1-bit alpha
    kETCDecodeRGBA8,        // EAC alpha then ETC2 colour
};
void DecompressETC(ETCDecodeKind kind, int width, int height, const uint8_t* source, int64_t sourceSize,
                   int dstWidth, int dstHeight, uint8_t* destination);
bool DecompressASTC(int blockWidth, int blockHeight, int width, int height, const uint8_t* source,
                    int64_t sourceSize, int dstWidth, int dstHeight, uint8_t* destination);
