/*
 * Rounds the cursor up to the alignment, then moves it past the request.
 */
#include "runtime/animation/kinrova/memory/InPlaceAllocator.h"

namespace kinrova::memory
{
void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t current = reinterpret_cast<uintptr_t>(m_Current);
    // The masked negation is the padding, so alignment must be a power of two: 0x1003 at alignment
    // 16 gains 13.
    const uintptr_t aligned = current + ((0 - current) & (uintptr_t(alignment) - 1));
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Size;
    // Subtracting from end avoids the wrap that aligned + size could suffer with a huge size.
    if (aligned > end || size > end - aligned)
        return nullptr;
    m_Current = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}
} // namespace kinrova::memory
