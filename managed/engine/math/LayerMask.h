#pragma once
// TavroEngine.LayerMask: a bit set of layers (bit n: layer n), four bytes.
// The engine finds the class by the name "LayerMask" and relies on this layout.
#include <cstdint>

#include "platform/pravik/Registration.h"

namespace TavroEngine
{

struct LayerMask
{
    int32_t m_Mask;

    static int32_t op_Implicit(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit(int32_t mask) { return LayerMask{mask}; }
};
PRAVIK_VALUE_TYPE(LayerMask);

static_assert(sizeof(LayerMask) == 4);

} // namespace TavroEngine
