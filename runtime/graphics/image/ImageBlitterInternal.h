#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/graphics/image/ImageBlitter.h"
#include "runtime/graphics/image/TextureFormat.h"

// What the blitter's sources share: the half and luminance tables, word access
// to pixel bytes and the float converters' way to and from ARGB32. Only those
// sources include it.
namespace ImageBlitterDetail
{
// Half -> float for every half bit pattern, and the float -> half base by the
// float's sign and exponent; built by the unit's start-up initialiser.
struct BlitterHalfTables
{
    float halfToFloat[65536];
    uint16_t halfBase[512];

    BlitterHalfTables() { BuildBlitterHalfTables(); }
    void BuildBlitterHalfTables();
};
extern const BlitterHalfTables g_HalfTables;

// Luminance weights {i * 0.299, i * 0.587, i * 0.114} truncated.
struct GreyscaleTable
{
    uint8_t weights[256][4];
    GreyscaleTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            weights[i][0] = uint8_t(int(i * 0.299));
            weights[i][1] = uint8_t(int(i * 0.587));
            weights[i][2] = uint8_t(int(i * 0.114));
            weights[i][3] = 0;
        }
    }
};

// Built on the first blit.
const GreyscaleTable& Greyscale();

inline uint8_t Grey(uint8_t r, uint8_t g, uint8_t b)
{
    const GreyscaleTable& t = Greyscale();
    return uint8_t(t.weights[r][0] + t.weights[g][1] + t.weights[b][2]);
}

inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

inline bool IsHalfOrFloat(TextureFormat format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format);
}

// Bilinear scaling of rows of four floats per pixel.
void BilinearFloatKernel(const PixelSpanJob& job);

// A float or half format's pixels to ARGB32 and back (null for other formats).
PixelSpanFunc GetFloatToARGB32Converter(TextureFormat source);
PixelSpanFunc GetARGB32ToFloatConverter(TextureFormat destination);
} // namespace ImageBlitterDetail
