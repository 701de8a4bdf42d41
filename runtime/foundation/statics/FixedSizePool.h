#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// Elements of one size from blocks of whole pages, with a free list threaded
// through the free elements. Elements go back to the free list, never to the
// blocks' allocator one by one. Used by one thread at a time; no lock.
class FixedSizePool
{
public:
    FixedSizePool(const char* name, uint32_t elementSize, uint32_t blockSize, MemLabelId label,
                  uint32_t alignment);
    ~FixedSizePool();
    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    // Null (with an error) for a size above the element size, or when no block
    // can be had.
    void* Allocate(uint32_t size);
    void* Allocate() { return Allocate(m_ElementSize); }
    void Deallocate(void* element);

    const char* GetName() const { return m_Name; }
    uint32_t GetElementSize() const { return m_ElementSize; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetElementsPerBlock() const { return m_ElementsPerBlock; }
    uint64_t GetBlockCount() const { return m_Blocks.size(); }

private:
    bool AddBlock();

    const char* m_Name;
    uint32_t m_ElementSize;
    uint32_t m_BlockSize;
    uint32_t m_ElementsPerBlock;
    dynamic_array<void*> m_Blocks;
    void* m_FreeList = nullptr;
    uint32_t m_Alignment;
    MemLabelId m_Label;
};

// Adds the pool to the registry, whose cleanup destroys it and frees it under
// label 72 (make it with TavroNew under label 72).
void RegisterFixedSizePool(FixedSizePool* pool);
int GetRegisteredFixedSizePoolCount();
