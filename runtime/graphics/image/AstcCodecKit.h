#pragma once

#include <cstdint>

// The adapter over the ASTC codec kit: the few operations the decompressor
// needs, with the kit's own types kept inside AstcCodecKit.cpp.
namespace AstcCodecKit
{
// One-time table set-up; true when the kit is ready.
bool InitializeTables();

// An 8-bit RGBA image of width x height x 1 texels without padding.
struct Image;
Image* CreateImage(int width, int height);
void DestroyImage(Image* image);
// Row y of the image (width x 4 bytes).
const uint8_t* GetImageRow(const Image* image, int y);

// Decodes blockCount 16-byte blocks of the footprint (row-major, covering the
// image) into the image with the identity swizzle, in the kit's LDR decode
// mode. The bytes must hold exactly ceil(width / bw) x ceil(height / bh) blocks.
bool DecodeBlocks(int blockWidth, int blockHeight, const uint8_t* blocks, int64_t byteCount, Image* image);
} // namespace AstcCodecKit
