#pragma once
// System.Decimal as the class library stores it: a 96-bit integer in three
// words and a flags word (scale in bits 16 to 23, sign in bit 31). Only
// carried here, never computed with, save its nearest double.
#include <cmath>
#include <cstdint>

#include "platform/pravik/Registration.h"

namespace System
{

struct Decimal
{
    uint32_t lo;
    uint32_t mid;
    uint32_t hi;
    uint32_t flags;

    bool operator==(const Decimal&) const = default;

    // The 96-bit integer over ten to its scale, with its sign.
    double ToDouble() const
    {
        double magnitude =
            (static_cast<double>(hi) * 4294967296.0 + static_cast<double>(mid)) * 4294967296.0 +
            static_cast<double>(lo);
        double value = magnitude / std::pow(10.0, static_cast<int>((flags >> 16) & 0xFF));
        return (flags & 0x80000000u) != 0 ? -value : value;
    }
};
PRAVIK_VALUE_TYPE(Decimal);

} // namespace System
