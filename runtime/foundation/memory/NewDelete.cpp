// The global operator new and delete of every program that links the
// foundation: all of them allocate under label 8 through the memory manager.
// The throwing forms throw std::bad_alloc when the manager cannot serve the
// request (after its out-of-memory report); only the nothrow forms return null.
#include <new>

#include "runtime/foundation/memory/MemoryManager.h"

void TavroLinkGlobalNewDelete() {}

namespace
{
void* NewThrowing(std::size_t size, int32_t align, const char* file)
{
    if (size == 0)
        size = 4;
    void* ptr = LabelledAlloc(kMemNewDelete, size, MemAlignment(align), 0, file, 0);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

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
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete[](void* ptr) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete(void* ptr, std::size_t) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete[](void* ptr, std::size_t) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete(void* ptr, std::align_val_t) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}
