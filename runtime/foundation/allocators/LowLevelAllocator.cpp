/*
 * Passes requests to the C library heap, with size arithmetic guarded against wrapping; blocks
 * from every function here go back through Free.
 */
#include "runtime/foundation/allocators/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

#include "runtime/foundation/logging/Logging.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return std::malloc(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    return std::realloc(ptr, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    std::free(ptr);
}

void* LowLevelAllocator::CallocChecked(size_t count, size_t size)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total))
    {
        ReportMessage("Overflow in memory allocator.", 0, "", __LINE__, kLogModeAllocatorError, 0);
        return nullptr;
    }
    // A zero product asks for one byte, since calloc may answer null for zero bytes and null here
    // means failure.
    return std::calloc(1, total == 0 ? 1 : total);
}

void* LowLevelAllocator::MallocLines(size_t size)
{
    constexpr size_t kLine = 64;
    if (size > SIZE_MAX - (kLine - 1))
        return nullptr;
    void* ptr = nullptr;
    // Rounds up to whole lines: 65 gives (65 + 63) & ~63 = 128.
    return posix_memalign(&ptr, kLine, (size + kLine - 1) & ~(kLine - 1)) == 0 ? ptr : nullptr;
}
