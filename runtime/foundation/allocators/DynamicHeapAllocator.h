#pragma once

#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/threads/Mutex.h"

struct TlsfHeap;

// A pooled heap: requests are served from pools of a fixed size, each managed
// by a two-level segregated-fit heap; requests too large for a pool get a large
// block of their own. The bootstrap allocator of the memory manager is one.
template <class LLAlloc> class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Requests whose rounded size is below smallThreshold use their own pool
    // list. useLocking guards every operation with the mutex.
    DynamicHeapAllocator(uint32_t poolSize, size_t smallThreshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool CheckIntegrity() override;

    // Writes the address ranges of its pools and large blocks and answers how
    // many it wrote; past capacity the last range widens to cover the rest.
    int GetAddressRanges(AddressRange* ranges, int capacity);
    int GetPoolCount() const;
    int GetLargeBlockCount() const;

private:
    struct Pool
    {
        Pool* previous;
        Pool* next;
        TlsfHeap* heap;
        char* memory;
        uint32_t size;
        uint32_t liveBlocks;
    };
    struct PoolList
    {
        Pool* front = nullptr;
        Pool* back = nullptr;
    };
    struct LargeBlock
    {
        LargeBlock* next;
        void* raw;
        void* user;
        size_t rawSize;
        size_t size;
    };

    void* AllocateLocked(size_t size, int align);
    void* TryPool(PoolList& list, Pool* pool, size_t size, int align);
    Pool* CreatePool(PoolList& list, size_t size);
    void DestroyPool(PoolList& list, Pool* pool);
    void Unlink(PoolList& list, Pool* pool);
    void PushFront(PoolList& list, Pool* pool);
    Pool* FindPool(const void* ptr, PoolList** list);
    LargeBlock* FindLargeBlock(const void* ptr, LargeBlock** previous);
    void* AllocateLarge(size_t size, int align);
    bool NeedsLockForQuery() const;

    size_t m_SmallThreshold;
    PoolList m_SmallPools;
    PoolList m_Pools;
    Mutex m_Mutex;
    bool m_UseLocking;
    uint32_t m_PoolSize;
    LargeBlock* m_LargeBlocks = nullptr;
};
