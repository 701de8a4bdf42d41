#pragma once
// System.Decimal as the class library stores it: a 96-bit integer in three
// words and a flags word (scale in bits 16 to 23, sign in bit 31). Only
// carried here, never computed with.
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
};
PRAVIK_VALUE_TYPE(Decimal);

} // namespace System
