#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/graphics/image/TextureFormat.h"

class ImageReference;

// The software blitter: copies, converts, scales, clears and flips pixel
// rectangles in memory. Formats are resolved once per blit into span functions
// that each process one row, so the per-pixel loops hold no format branches.
// Integer formats convert through span converters and scale with 16.16
// fixed-point kernels; half and float formats have converters of their own and
// one bilinear float kernel.

// The argument of every span function. Positions are 16.16 fixed point.
struct PixelSpanJob
{
    uint8_t* destination;
    const uint8_t* source;     // first source row
    const uint8_t* nextSource; // next source row (bilinear only)
    int32_t count;             // pixels to write
    uint32_t xStart;
    uint32_t xStep;
    uint32_t yFraction;  // low 16 bits of the row position
    int32_t sourceWidth; // the right neighbour is read at min(X + 1, sourceWidth - 1)
};

using PixelSpanFunc = void (*)(const PixelSpanJob& job);

enum PixelSpanKind : int32_t
{
    kPixelSpanConvert = 0,
    kPixelSpanNearest = 1,
    kPixelSpanBilinear = 2,
};

// mode 0 copies the common rectangle (converting formats); 1 scales by nearest
// sampling and 2 bilinearly when the sizes differ.
void BlitImagePixels(const ImageReference& source, const ImageReference& destination, int mode);
// Copies source with its first pixel at (x, y) of the destination, clipped.
void BlitImageAtPosition(const ImageReference& source, const ImageReference& destination, int x, int y);
// channels: bit 0 the colour channels, bit 1 alpha.
void ClearImagePixels(const ImageReference& image, const ColorRGBA& color, int channels);
void FlipImagePixelsY(const ImageReference& image);

// kind 0: the direct integer converter source -> destination (null when the
// pair converts through ARGB32); 1: the nearest kernel for source's bytes per
// pixel; 2: the bilinear kernel of source.
PixelSpanFunc GetImageSpanConverter(TextureFormat source, TextureFormat destination, PixelSpanKind kind);
// Between half and float formats; null when either is not one.
PixelSpanFunc GetFloatSpanConverter(TextureFormat source, TextureFormat destination);

namespace Blitter
{
// Float bits to half bits, rounding half up (65520 becomes infinity); the
// pixel-access code uses the foundation's truncating tables instead.
uint16_t FloatToHalf(uint32_t bits);
uint16_t FloatToHalfSlow(uint32_t bits);
// Half bits to float, sign kept.
float HalfToFloat(uint16_t half);
// The luminance the blitter gives (r, g, b): white is 254.
uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b);
} // namespace Blitter
