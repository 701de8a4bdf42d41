#pragma once

#include <cstdint>

// Tables that turn 32-bit floats into 16-bit half floats by the float's
// exponent field; owned by their user and filled on first use.
struct HalfFloatTables
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t built = 0;
};

void BuildHalfFloatTables(HalfFloatTables& tables);
// The mantissa is truncated; overflow gives infinity.
uint16_t FloatToHalf(HalfFloatTables& tables, float value);
void FloatToHalfArray(HalfFloatTables& tables, int count, const float* in, uint16_t* out);
