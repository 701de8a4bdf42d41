/*
 * Numbers allocators made through the public constructor from a shared atomic counter that starts
 * at 1, and builds the default TryDeallocate from the virtual Contains and Deallocate.
 */
#include "runtime/foundation/allocators/BaseAllocator.h"

#include <atomic>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
std::atomic<int32_t> g_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_Identifier(g_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

void BaseAllocator::operator delete(void* ptr)
{
    LabelledFreeNoExcept(kMemNewDelete, ptr);
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
