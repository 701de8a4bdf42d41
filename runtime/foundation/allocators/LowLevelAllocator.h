#pragma once

#include <cstddef>

// The system heap under the allocators: the C library's malloc family. The
// allocators take their own memory from here, never through the manager.
struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // Zeroed count × size bytes; a product that overflows is refused with an
    // allocator error and null.
    static void* CallocChecked(size_t count, size_t size);
    // At least size bytes that start a cache line and end on one, so that no
    // other block shares a line with them (what one thread writes all the
    // time lies there); freed with Free. Null when the system has none.
    static void* MallocLines(size_t size);
};
