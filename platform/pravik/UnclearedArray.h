#pragma once
// Arrays of plain values that their maker fills whole at once (a copy of
// bytes read, say): made without first clearing their elements, which for a
// large array costs as much as the copy itself. Only the header is cleared;
// an array of managed references is always cleared, whatever is asked.
#include <cstddef>

#include <type_traits>

#include "platform/pravik/Array.h"

namespace pravik
{

namespace gc
{
// While one lives, the pointer-free allocations of its thread clear only
// their first `bytes` bytes.
class ScopedPartialClear
{
public:
    explicit ScopedPartialClear(size_t bytes);
    ~ScopedPartialClear();
    ScopedPartialClear(const ScopedPartialClear&) = delete;
    ScopedPartialClear& operator=(const ScopedPartialClear&) = delete;

private:
    size_t m_Previous;
};
} // namespace gc

// An array of `length` elements of T whose elements hold whatever the memory
// held: the caller writes every one of them before anything reads it.
template <typename T> Array<T>* NewUnclearedArray(uint32_t length)
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "plain values only");
    gc::ScopedPartialClear clearHeaderOnly(sizeof(System::Array));
    return Array<T>::New(length);
}

} // namespace pravik
