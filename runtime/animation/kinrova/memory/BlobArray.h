#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/animation/kinrova/memory/OffsetPtr.h"

namespace kinrova
{

// A count followed by an offset pointer to the first element (at the next
// multiple of 8). An empty array has count 0 and a null pointer.
template <class T> struct BlobArray
{
    uint32_t count = 0;
    OffsetPtr<T> data;

    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + count; }
    T& operator[](size_t index) const { return data.Get()[index]; }
    bool empty() const { return count == 0; }
};
static_assert(sizeof(BlobArray<int>) == 16);

} // namespace kinrova
