#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/image/Image.h"

class GfxDevice;
class SharedTextureData;

// Bits of the upload flags handed to the device's texture uploads.
enum TextureUploadFlags : uint32_t
{
    kUploadTextureData = 0x01,   // the bytes travel with the call
    kUploadCreateTexture = 0x02, // the device texture is (re)created
    kUploadFromCreationFlag = 0x04,
    kUploadReadable = 0x10,
};

// One axis of the device texture for a data size: raised to whole blocks,
// then to a power of two where the device's non-power-of-two support is too
// low for the texture.
int GetGLTextureSize(int size, bool hasMipMap, TextureFormat format);

// Uploads a 2-D mip chain of imageSize bytes: skips the master limit's top
// levels (never below 8 pixels), then levels above the device's maximum size;
// a texture still too large gets a 1 x 1 placeholder (FF 80 80 FF). True.
bool UploadTexture2DToDevice(TextureID texture, const uint8_t* bytes, int64_t imageSize, int width,
                             int height, int mipCount, TextureFormat format, uint32_t uploadFlags,
                             int usageMode, int colorSpace, int masterLimit, GfxDevice& device);
// The cube path of the asynchronous uploader. True.
bool UploadCubemapToDevice(TextureID texture, const uint8_t* bytes, int64_t totalSize, int64_t faceSize,
                           int size, int mipCount, TextureFormat format, uint32_t uploadFlags, int colorSpace,
                           GfxDevice& device);

// Copies an image of the data into destination: level 0, or with chooseLevel
// the level nearest the destination's size; compressed levels are decoded in
// software first. Blit mode 0 places the level at the corner and repeats its
// last column and row over the rest.
void ExtractMipImage(const SharedTextureData& source, ImageReference& destination, BlitMode blitMode,
                     bool chooseLevel, int image);
// Fills a level of an image of destination from source, scaled (bilinear) or
// padded (at the source's pixel scale).
void ResampleImageForUpload(const SharedTextureData& source, SharedTextureData& destination, int image,
                            int mip, bool padded);
