/*
 * Hands out equal-sized elements cut from larger blocks, and keeps a registry of pools to destroy
 * at static cleanup. Allocate pops the head of a free list and adds a block when the list is
 * empty; Deallocate pushes the element back. Blocks are released only when the pool is destroyed.
 */
#include "runtime/foundation/statics/FixedSizePool.h"

#include <list>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/statics/StaticInitialization.h"

namespace
{
using PoolRegistry = std::list<FixedSizePool*, LabelAllocator<FixedSizePool*, kMemPoolAlloc>>;
PoolRegistry* g_Registry = nullptr;

void CreateRegistry(void*)
{
    // Either the initialization pass or an earlier RegisterFixedSizePool may come first; the
    // second caller finds the list and keeps it.
    if (g_Registry == nullptr)
        g_Registry = TavroNew<PoolRegistry>(kMemPoolAlloc);
}

void DestroyRegistry(void*)
{
    if (g_Registry == nullptr)
        return;
    // Destroying a pool frees its blocks, including elements still in use, so no element may be
    // touched after cleanup.
    for (FixedSizePool* pool : *g_Registry)
        TavroDelete(pool, kMemPoolAlloc);
    TavroDelete(g_Registry, kMemPoolAlloc);
    g_Registry = nullptr;
}

StaticInitAndCleanupRegistration g_RegistryRegistration(CreateRegistry, DestroyRegistry, 0);
} // namespace

// An element holds at least 8 bytes because a free one stores the link to the next. The block size
// is rounded up to a multiple of 4096: 5000 becomes 8192, which holds 170 elements of 48 bytes.
// The name is kept by pointer and must outlive the pool.
FixedSizePool::FixedSizePool(const char* name, uint32_t elementSize, uint32_t blockSize, MemLabelId label,
                             uint32_t alignment)
    : m_Name(name), m_ElementSize(elementSize < 8 ? 8 : elementSize),
      m_BlockSize((blockSize + 4095) & ~4095u), m_Blocks(label), m_Alignment(alignment), m_Label(label)
{
    m_ElementsPerBlock = m_BlockSize / m_ElementSize;
}

FixedSizePool::~FixedSizePool()
{
    for (void* block : m_Blocks)
        LabelledFree(m_Label, block);
}

bool FixedSizePool::AddBlock()
{
    char* block = static_cast<char*>(LabelledAlloc(m_Label, m_BlockSize, MemAlignment(int32_t(m_Alignment)),
                                                   kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (block == nullptr)
    {
        ErrorString("out of memory!");
        return false;
    }
    m_Blocks.push_back(block);
    // Links each element to its neighbour; the last one takes over the old list, so the block is
    // handed out in address order.
    for (uint32_t i = 0; i + 1 < m_ElementsPerBlock; ++i)
        *reinterpret_cast<void**>(block + i * m_ElementSize) = block + (i + 1) * m_ElementSize;
    *reinterpret_cast<void**>(block + (m_ElementsPerBlock - 1) * m_ElementSize) = m_FreeList;
    m_FreeList = block;
    return true;
}

void* FixedSizePool::Allocate(uint32_t size)
{
    if (size > m_ElementSize)
    {
        ErrorFormat("requested larger amount than block size! requested: %d, blocksize: %d", int(size),
                    int(m_ElementSize));
        return nullptr;
    }
    if (m_FreeList == nullptr && !AddBlock())
        return nullptr;
    void* element = m_FreeList;
    // The link must be read before the caller gets the element and overwrites it.
    m_FreeList = *static_cast<void**>(element);
    return element;
}

void FixedSizePool::Deallocate(void* element)
{
    if (element == nullptr)
        return;
    *static_cast<void**>(element) = m_FreeList;
    m_FreeList = element;
}

void RegisterFixedSizePool(FixedSizePool* pool)
{
    CreateRegistry(nullptr);
    g_Registry->push_back(pool);
}

int GetRegisteredFixedSizePoolCount()
{
    return g_Registry != nullptr ? int(g_Registry->size()) : 0;
}
