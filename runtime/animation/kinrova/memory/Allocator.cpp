/*
 * Forwards each request to the engine's labelled heap, handing the free the same m_Label that the
 * allocation was given.
 */
#include "runtime/animation/kinrova/memory/Allocator.h"

#include "runtime/foundation/memory/MemoryManager.h"

namespace kinrova::memory
{

void* KinrovaAllocator::Allocate(size_t size, size_t alignment)
{
    return LabelledAlloc(m_Label, size, MemAlignment(int32_t(alignment)), 0, "", 404);
}

void KinrovaAllocator::Deallocate(void* pointer)
{
    LabelledFree(m_Label, pointer);
}

} // namespace kinrova::memory
