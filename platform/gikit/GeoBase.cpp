/*
 * Routes allocation through one process-wide allocator that can be swapped, and tests whether a
 * stream holds enough bytes before a reader allocates memory for them.
 */
#include "platform/gikit/GeoBase.h"

#include <cstdlib>
#include <new>

namespace Geo
{
namespace
{
AnsiAllocator s_DefaultAllocator;
MemoryAllocator* s_Allocator = &s_DefaultAllocator;
} // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become 32, and zero becomes
    // one whole unit.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void AnsiAllocator::Free(void* memory)
{
    std::free(memory);
}

void SetMemoryAllocator(MemoryAllocator* allocator)
{
    // GeoFree goes to whichever allocator is current, so swap only while no block from the old one
    // is alive.
    s_Allocator = allocator ? allocator : &s_DefaultAllocator;
}

MemoryAllocator& GetMemoryAllocator()
{
    return *s_Allocator;
}

void* GeoAlloc(size_t size, size_t alignment, const char* label)
{
    return s_Allocator->Allocate(size, alignment, label);
}

void GeoFree(void* memory)
{
    if (memory)
        s_Allocator->Free(memory);
}

bool StreamHasBytes(IGeoStream& stream, uint64_t byteCount)
{
    if (byteCount == 0)
        return stream.IsOk();
    const uint64_t start = stream.GetPosition();
    if (byteCount > UINT64_MAX - start)
        return false;
    uint8_t last = 0;
    bool present = stream.SetPosition(start + byteCount - 1) && stream.Read(&last, 1, 1) == 1;
    stream.SetPosition(start);
    return present;
}
} // namespace Geo
