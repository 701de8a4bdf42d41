#include "runtime/foundation/allocators/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
void* SystemAllocate(size_t size, int align)
{
    if (align > 8)
    {
        void* ptr = nullptr;
        return posix_memalign(&ptr, size_t(align), size) == 0 ? ptr : nullptr;
    }
    return std::malloc(size);
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    void* ptr = SystemAllocate(size, align);
    if (ptr != nullptr && !m_Owned.Set(ptr))
    {
        std::free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (size != 0 && align > 8)
    {
        void* fresh = Allocate(size, align);
        if (fresh == nullptr)
            return nullptr;
        if (ptr != nullptr)
        {
            size_t old = malloc_usable_size(ptr);
            std::memcpy(fresh, ptr, old < size ? old : size);
            Deallocate(ptr);
        }
        return fresh;
    }
    // Forget the old address before the heap may hand it to another thread.
    if (ptr != nullptr)
        m_Owned.Clear(ptr);
    void* moved = std::realloc(ptr, size);
    if (moved == nullptr)
    {
        if (ptr != nullptr && size != 0)
            m_Owned.Set(ptr);
        return nullptr;
    }
    if (!m_Owned.Set(moved))
    {
        std::free(moved);
        return nullptr;
    }
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    m_Owned.Clear(ptr);
    std::free(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || !m_Owned.Clear(ptr))
        return false;
    std::free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    return ptr != nullptr && m_Owned.Test(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr)
{
    return Contains(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
