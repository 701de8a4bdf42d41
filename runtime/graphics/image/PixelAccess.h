#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/graphics/image/TextureFormat.h"

class ImageReference;

// Single pixels and rectangles of one mip level of one image, for the texture
// scripting calls and the shader property code. data points to row 0 of a
// width x height level stored as the texture stores it (its byte size is
// CalculateImageSize); rectangles are given by their bottom-left pixel.
// Refusals are logged as errors and answer false or leave the output as it is.

ColorRGBAf PixelToColor(const uint8_t* pixel, TextureFormat format);
ColorRGBA PixelToColor32(const uint8_t* pixel, TextureFormat format);
void PixelFromColor(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format);

// Float to half through the engine's shared truncating tables.
uint16_t FloatToHalf(float value);

// clamp: clamp coordinates outside the image, else wrap them.
ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x,
                         int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp,
                                 float u, float v);
// Output row-major with a pitch of blockWidth colours, row y first.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* colors);
bool GetImagePixelBlock32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                          int blockWidth, int blockHeight, ColorRGBA* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y,
                        int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors);

// A temporary RGBA32 buffer (TempAlloc; the caller frees it) holding the
// decoded blocks that cover a rectangle of a compressed level; (originX,
// originY) is where the rectangle's first pixel lies in it. buffer is null for
// formats that cannot be read this way.
struct DecompressedRegion
{
    uint8_t* buffer;
    int bufferWidth;
    int originX;
    int originY;
};
DecompressedRegion DecompressImageRegion(const uint8_t* data, int width, int height, TextureFormat format,
                                         int x, int y, int regionWidth, int regionHeight);
// Compressed formats that can be read by pixel or rectangle (PVRTC only whole).
bool IsDecodableCompressedFormat(TextureFormat format);

// The 4-float decode vector of an HDR-encoded texture (w is 0).
struct HDRDecodeValues
{
    float x, y, z, w;
};
HDRDecodeValues GetTextureHDRDecodeValues(int usageMode, bool linear);
HDRDecodeValues GetTextureHDRDecodeValuesWithIntensity(int usageMode, bool linear, float intensity);

// Rewrites an RGBA32 image holding a packed normal map (x in alpha, y in green).
void UnpackNormalMapImage(ImageReference& image);
