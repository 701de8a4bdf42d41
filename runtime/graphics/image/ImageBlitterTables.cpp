/*
 * Converts between 32-bit floats and 16-bit halves, and weighs RGB down to one grey byte, by table
 * lookup. The half tables are filled during static initialisation, the grey table on first use.
 * FloatToHalf looks up a base by sign and exponent and hands whatever the table marks with 0 to
 * FloatToHalfSlow, which rounds by hand.
 */
#include <cfenv>

#include "runtime/graphics/image/ImageBlitterInternal.h"

// The blitter's tables and its half conversions.

namespace ImageBlitterDetail
{
void BlitterHalfTables::BuildBlitterHalfTables()
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        uint32_t sign = (h & 0x8000) << 16;
        uint32_t exponent = (h >> 10) & 0x1F;
        uint32_t mantissa = h & 0x3FF;
        uint32_t bits;
        if (exponent == 31)
            bits = sign | 0x7F800000 | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa != 0)
        {
            // Subnormal: normalise the mantissa.
            uint32_t e = 113;
            // Shifts until the leading one reaches bit 10, lowering the exponent once per shift: h
            // = 1 takes ten shifts, ends with e = 103 and gives 2^-24.
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --e;
            }
            bits = sign | (e << 23) | ((mantissa & 0x3FF) << 13);
        }
        else
            bits = sign;
        std::memcpy(&halfToFloat[h], &bits, 4);
    }
    for (uint32_t i = 0; i < 512; ++i)
    {
        uint32_t exponent = i & 0xFF;
        uint16_t base = 0;
        // Stops at 141, one below the largest finite half exponent, so that a rounding carry in
        // FloatToHalf cannot reach infinity. A base of 0 sends the value to the slow path.
        if (exponent >= 113 && exponent <= 141)
            base = uint16_t((exponent - 112) << 10);
        if (base != 0 && (i & 0x100) != 0)
            base |= 0x8000;
        halfBase[i] = base;
    }
}

const BlitterHalfTables g_HalfTables;

// Built on the first blit.
const GreyscaleTable& Greyscale()
{
    static const GreyscaleTable table;
    return table;
}
} // namespace ImageBlitterDetail

using namespace ImageBlitterDetail;

namespace Blitter
{
uint16_t FloatToHalfSlow(uint32_t bits)
{
    uint32_t sign = (bits >> 16) & 0x8000;
    int e = int((bits >> 23) & 0xFF);
    int d = e - 112;
    uint32_t m = bits & 0x7FFFFF;
    if (e <= 112)
    {
        // Magnitudes below 2^-25 become plus zero, whatever their sign.
        if (d < -10)
            return 0;
        m = (m | 0x800000) >> (113 - e);
        if (m & 0x1000)
            m += 0x2000;
        return uint16_t(sign | (m >> 13));
    }
    if (e == 255)
        return uint16_t(sign | 0x7C00 | (m >> 13));
    if (m & 0x1000)
    {
        // For 65520.0f, m is 0x7FF000: the carry reaches bit 23, d goes from 30 to 31 and the
        // result is infinity.
        m += 0x2000;
        if (m & 0x800000)
        {
            m = 0;
            ++d;
        }
    }
    if (d >= 31)
    {
        // Raise the floating-point overflow condition as a float chain would.
        volatile float big = 1e30f;
        big = big * big;
        (void)big;
        return uint16_t(sign | 0x7C00);
    }
    return uint16_t(sign | (uint32_t(d) << 10) | (m >> 13));
}

uint16_t FloatToHalf(uint32_t bits)
{
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    uint16_t base = g_HalfTables.halfBase[bits >> 23];
    // A mantissa that rounds up to 0x400 carries into the exponent by plain addition, giving the
    // next power of two.
    if (base != 0)
        return uint16_t(base + (((bits & 0x7FFFFF) + 0x1000) >> 13));
    return FloatToHalfSlow(bits);
}

float HalfToFloat(uint16_t half)
{
    return g_HalfTables.halfToFloat[half];
}

uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b)
{
    // The three weights are truncated before they are added, so white gives 76 + 149 + 29 = 254.
    return Grey(r, g, b);
}
} // namespace Blitter
