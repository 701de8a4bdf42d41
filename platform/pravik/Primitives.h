#pragma once
// The class library's primitive value types beyond the C++ built-ins.
#include <cstdint>

#include "platform/pravik/Object.h"

namespace pravik
{

// System.IntPtr: a native-sized integer (an address) as managed code holds it.
struct IntPtr
{
    void* m_value;
    bool operator==(const IntPtr&) const = default;
};
ClassInfo* PravikClassOf(IntPtr const*);

// The classes of the primitive types, for code that has no C++ type at hand.
ClassInfo* ObjectClass();
ClassInfo* StringClass();

} // namespace pravik
