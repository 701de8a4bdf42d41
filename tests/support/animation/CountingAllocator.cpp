/*
 * Hands out aligned heap memory and keeps live pointers in a set, so an unknown or repeated free
 * is counted instead of carried out, and leftovers are freed at destruction.
 */
#include "tests/support/animation/CountingAllocator.h"

#include <cstdlib>

CountingAllocator::~CountingAllocator()
{
    for (void* pointer : m_Live)
        std::free(pointer);
}

void* CountingAllocator::Allocate(size_t size, size_t alignment)
{
    // Refused requests use up a step number too.
    const int64_t step = m_Allocations++;
    if (m_FailAt >= 0 && step >= m_FailAt)
        return nullptr;
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    // Rounds up to a multiple of the alignment: 20 bytes at 16 become 32.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* pointer = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (reinterpret_cast<uintptr_t>(pointer) % alignment != 0)
        ++m_Misaligned;
    m_Live.insert(pointer);
    return pointer;
}

void CountingAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr || m_Live.erase(pointer) == 0)
    {
        ++m_BadFrees;
        return;
    }
    std::free(pointer);
}
