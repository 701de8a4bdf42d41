/*
 * Converts floats to half floats by looking up the exponent byte: base supplies the half's
 * exponent bits and shift says how far the mantissa moves down. Both converters build the tables
 * on first use without locking, so tables shared between threads must be built beforehand.
 */
#include "runtime/foundation/color/HalfFloat.h"

#include <cstring>

void BuildHalfFloatTables(HalfFloatTables& tables)
{
    for (int i = 0; i < 256; ++i)
    {
        int e = i - 127;
        if (i == 255)
        {
            tables.base[i] = 0x7C00;
            tables.shift[i] = 13;
        }
        else if (e < -24)
        {
            tables.base[i] = 0;
            tables.shift[i] = 24;
        }
        else if (e < -14)
        {
            // Half subnormals have no implicit leading one, so it is stored as a mantissa bit:
            // 2^-15 gets base 0x200 and shift 14.
            tables.base[i] = uint16_t(0x400 >> (-e - 14));
            tables.shift[i] = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            tables.base[i] = uint16_t((e + 15) << 10);
            tables.shift[i] = 13;
        }
        else
        {
            // A shift of 24 clears the mantissa, as leftover bits would turn infinity into NaN.
            tables.base[i] = 0x7C00;
            tables.shift[i] = 24;
        }
    }
    tables.built = 1;
}

namespace
{
uint16_t Convert(const HalfFloatTables& tables, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint32_t exponent = (bits >> 23) & 0xFF;
    // For -1.5 this joins 0x3C00, the sign 0x8000 and mantissa 0x200 into 0xBE00.
    return uint16_t(tables.base[exponent] | ((bits >> 16) & 0x8000) |
                    ((bits & 0x7FFFFF) >> tables.shift[exponent]));
}
} // namespace

uint16_t FloatToHalf(HalfFloatTables& tables, float value)
{
    if (!tables.built)
        BuildHalfFloatTables(tables);
    return Convert(tables, value);
}

void FloatToHalfArray(HalfFloatTables& tables, int count, const float* in, uint16_t* out)
{
    if (!tables.built)
        BuildHalfFloatTables(tables);
    for (int i = 0; i < count; ++i)
        out[i] = Convert(tables, in[i]);
}
