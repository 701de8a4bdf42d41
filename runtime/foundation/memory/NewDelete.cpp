// The global operator new and delete of every program that links the
// foundation: all of them allocate under label 8 through the memory manager.
// The throwing forms throw std::bad_alloc when the manager cannot serve the
// request (after its out-of-memory report); only the nothrow forms return null.
//
// Once the manager is set up, label 8 is the C heap itself: new takes the
// block straight from malloc (whose blocks have the default alignment) and
// delete gives it straight back, unless it came from the bootstrap heap. Only
// a failure, an early or late call, or a larger alignment takes the manager's
// routine.
//
// Neither asks whether the manager is set up: new calls whatever its first
// try points at (malloc while set up, a function that serves nothing
// otherwise), and delete compares with a span of addresses that covers every
// address while the manager is not set up, so each usual path is one call or
// two comparisons and a jump.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "runtime/foundation/allocators/IphoneNewLabelAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"

void TavroLinkGlobalNewDelete() {}

// new and delete call the C heap through its address in the global offset
// table rather than through a stub that jumps there: one jump less on each.
#if defined(__GNUC__) && !defined(__clang__)
extern "C" void* malloc(std::size_t size) noexcept __attribute__((noplt));
extern "C" void free(void* ptr) noexcept __attribute__((noplt));
#endif

namespace
{
void* NoFirstTry(std::size_t) noexcept
{
    return nullptr;
}

// What the usual paths read, on a line of its own that nothing else writes:
// new's first try, and the addresses delete does not hand straight to free
// (the bootstrap heap's span while the manager is set up, all of them
// otherwise). Each bound alone, old or new, still covers the bootstrap heap's
// span, so a delete that meets them as they change sends every foreign block
// onwards.
struct alignas(64) UsualPaths
{
    std::atomic<void* (*)(std::size_t) noexcept> newFirstTry{&NoFirstTry};
    std::atomic<uintptr_t> keptFromFreeBegin{0};
    std::atomic<uintptr_t> keptFromFreeEnd{UINTPTR_MAX};
};

constinit UsualPaths g_Usual;

[[gnu::noinline, gnu::cold]] void* NewThroughManager(std::size_t size, int32_t align, const char* file)
{
    if (size == 0)
        size = 4;
    void* ptr = LabelledAlloc(kMemNewDelete, size, MemAlignment(align), 0, file, 0);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

// malloc(0) gives a block of its own, as new of zero bytes must.
inline void* NewThrowing(std::size_t size, int32_t align, const char* file)
{
    if (align <= 16)
        if (void* ptr = g_Usual.newFirstTry.load(std::memory_order_acquire)(size))
            return ptr;
    return NewThroughManager(size, align, file);
}

// Everything that is not plainly a C heap block: null, a block that may be the
// bootstrap heap's, any block before set-up or after shutdown.
[[gnu::noinline, gnu::cold]] void DeleteOtherwise(void* ptr) noexcept
{
    if (ptr == nullptr)
        return;
    if (IphoneNewLabelAllocator* heap = g_NewDeleteAllocator.load(std::memory_order_acquire))
        if (heap->TryDeallocate(ptr))
            return;
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

// The usual case calls free and nothing else (a tail call, no registers
// kept); null goes there too, as free takes it.
inline void Delete(void* ptr) noexcept
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (address < g_Usual.keptFromFreeBegin.load(std::memory_order_relaxed) ||
        address >= g_Usual.keptFromFreeEnd.load(std::memory_order_relaxed))
    {
        std::free(ptr);
        return;
    }
    DeleteOtherwise(ptr);
}

} // namespace

// new's first try is malloc only while the allocator is published: set-up
// makes it so last, shutdown undoes it first.
void PublishNewDeleteAllocator(IphoneNewLabelAllocator* allocator)
{
    if (allocator == nullptr)
    {
        g_Usual.newFirstTry.store(&NoFirstTry, std::memory_order_release);
        g_Usual.keptFromFreeBegin.store(0, std::memory_order_relaxed);
        g_Usual.keptFromFreeEnd.store(UINTPTR_MAX, std::memory_order_relaxed);
        g_NewDeleteAllocator.store(nullptr, std::memory_order_release);
        return;
    }
    g_NewDeleteAllocator.store(allocator, std::memory_order_release);
    AddressRange span = allocator->GetForeignSpan();
    g_Usual.keptFromFreeBegin.store(reinterpret_cast<uintptr_t>(span.begin), std::memory_order_relaxed);
    g_Usual.keptFromFreeEnd.store(reinterpret_cast<uintptr_t>(span.end), std::memory_order_relaxed);
    g_Usual.newFirstTry.store(&std::malloc, std::memory_order_release);
}

namespace
{
int32_t AlignOf(std::align_val_t align)
{
    return std::size_t(align) < 16 ? 16 : int32_t(align);
}
} // namespace

void* operator new(std::size_t size)
{
    return NewThrowing(size, 16, "Overloaded New");
}

void* operator new[](std::size_t size)
{
    return NewThrowing(size, 16, "Overloaded New[]");
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return LabelledAlloc(kMemNewDelete, size, kDefaultMemAlignment, 0, "Overloaded New", 0);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return LabelledAlloc(kMemNewDelete, size, kDefaultMemAlignment, 0, "Overloaded New[]", 0);
}

void* operator new(std::size_t size, std::align_val_t align)
{
    return NewThrowing(size, AlignOf(align), "Overloaded New");
}

void* operator new[](std::size_t size, std::align_val_t align)
{
    return NewThrowing(size, AlignOf(align), "Overloaded New[]");
}

void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return LabelledAlloc(kMemNewDelete, size, MemAlignment(AlignOf(align)), 0, "Overloaded New", 0);
}

void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return LabelledAlloc(kMemNewDelete, size, MemAlignment(AlignOf(align)), 0, "Overloaded New[]", 0);
}

void operator delete(void* ptr) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, std::size_t) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, std::size_t) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept
{
    Delete(ptr);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    Delete(ptr);
}
