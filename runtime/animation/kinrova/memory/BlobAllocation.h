#pragma once

#include <cstring>
#include <new>

#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"

// The pieces every record's create and destroy operations share. A create
// takes the header first and each array after it; when the allocator answers
// null at any step the create destroys what it took (destroy skips the null
// pieces) and answers null itself.
namespace kinrova::memory
{
// A zero-filled record of type T, or null.
template <class T> T* NewRecord(Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

// count zero-filled elements behind pointer; true when count is 0 (the
// pointer stays null) or the allocation succeeded.
template <class T>
bool NewArray(Allocator& allocator, OffsetPtr<T>& pointer, size_t count, size_t alignment = alignof(T))
{
    pointer = nullptr;
    if (count == 0)
        return true;
    T* elements = allocator.AllocateArray<T>(count, alignment);
    pointer = elements;
    return elements != nullptr;
}

// Frees one piece when its pointer is not null, and clears the pointer.
template <class T> void FreePiece(Allocator& allocator, OffsetPtr<T>& pointer)
{
    if (!pointer.IsNull())
        allocator.Deallocate(pointer.Get());
    pointer = nullptr;
}
template <class T> void FreeRecord(Allocator& allocator, T* record)
{
    if (record != nullptr)
        allocator.Deallocate(record);
}
} // namespace kinrova::memory
