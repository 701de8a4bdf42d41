#pragma once

#include <cstdint>

#include "runtime/gfxdevice/TextureFormatTypes.h"

class GfxDeviceGLES;

// Texture uploads of the OpenGL ES device: pixels reach GL in a format this
// device takes, converted by the image blitter or decoded in software first.

// The texture format whose pixels are sent to GL for a texture format.
TextureFormat GetUploadFormatGLES(TextureFormat format);

// Uploads every face and mip of a texture that already has a GL name: 2-D
// (dimension 2, faceStride 0, depth 1), cube (dimension 4, faceStride the
// bytes of one face) or 3-D. Nothing is read past dataSize bytes. Returns the
// bytes uploaded, counted in the upload format.
int64_t UploadTextureImagesGLES(GfxDeviceGLES& device, uint32_t texture, int dimension, TextureFormat format,
                                const uint8_t* data, int64_t dataSize, int64_t faceStride, int width,
                                int height, int depth, int mipCount, ColorSpace colorSpace);
// Replaces a rectangle of one mip of a 2-D texture; dataSize bytes are readable.
void UploadTextureSubImageGLES(GfxDeviceGLES& device, uint32_t texture, TextureFormat format,
                               const uint8_t* data, int64_t dataSize, int mip, int x, int y, int width,
                               int height, ColorSpace colorSpace);
// Converts count consecutive width x height images with the image blitter.
void ConvertTextureImagesGLES(TextureFormat source, TextureFormat destination, int width, int height,
                              int count, const uint8_t* sourceData, uint8_t* destinationData);
// The conversion scratch memory uploads keep between calls (the device frees
// it as it goes).
void ReleaseTextureUploadScratchGLES();
