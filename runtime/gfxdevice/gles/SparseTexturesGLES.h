#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GfxDeviceGLES;

// What the process knows of a sparse (partially resident) texture.
struct SparseTextureInfoGLES
{
    int32_t width, height;
    int32_t tileWidth, tileHeight;
    int32_t tailLevel; // first mip level of the always-resident tail
    uint32_t format;   // FormatDescGLES index
};

// The tile size (width low, height high 32 bits), 1 x 1 on failure.
uint64_t CreateSparseTextureGLES(GfxDeviceGLES& device, TextureID texture, int width, int height,
                                 uint32_t format, int mipCount);
// Commits the tile's page and uploads data, or decommits it for null data.
void UploadSparseTextureTileGLES(GfxDeviceGLES& device, TextureID texture, int tileX, int tileY, int mip,
                                 const uint8_t* data);
// True when the texture had an entry.
bool ForgetSparseTextureGLES(TextureID texture);
void ClearSparseTexturesGLES();
