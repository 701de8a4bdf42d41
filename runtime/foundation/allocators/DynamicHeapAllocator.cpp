/*
 * Serves memory from pools run by TLSF heaps, and from separate large blocks when the pools cannot
 * take a request. Allocate locks if asked and lets AllocateLocked try the front pool, the other
 * pools, a new pool and last a large block. Frees and queries start from the address and find its
 * pool by range or its large block by exact pointer. Bytes added to the base class statistics on
 * the way in must be taken off in equal amounts on the way out.
 */
#include "runtime/foundation/allocators/DynamicHeapAllocator.h"

#include <cstring>

#include "platform/tlsf/Tlsf.h"
#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Thread.h"

namespace
{
constexpr size_t kHeaderBytes = 8;

// Locks when asked to; lets one code path serve both the locking and the
// single-threaded form.
class OptionalLock
{
public:
    OptionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~OptionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }

private:
    Mutex* m_Mutex;
};

// Rounds n up to the second-level granularity of the pool heap: a multiple of
// 2^(floor(log2 n) - 5) above 32 bytes. False on overflow.
bool RoundToPoolGranularity(size_t& n)
{
    // Past this guard the highest set bit is at least 5, so the shift below is never negative and
    // the bit scan never sees zero.
    if (n <= 32)
        return true;
    int high = 63 - __builtin_clzll(n);
    if (high > 36)
        high = 36;
    // For n = 5008 the top bit is 12, the step 128 and the result 5120.
    size_t step = size_t(1) << (high - 5);
    size_t rounded;
    if (__builtin_add_overflow(n, step - 1, &rounded))
        return false;
    n = rounded & ~(step - 1);
    return true;
}
} // namespace

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(uint32_t poolSize, size_t smallThreshold, bool useLocking,
                                                    const char* name)
    : BaseAllocator(name), m_SmallThreshold(smallThreshold), m_UseLocking(useLocking), m_PoolSize(poolSize)
{
}

template <class LLAlloc> DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    for (PoolList* list : {&m_SmallPools, &m_Pools})
        while (list->front != nullptr)
            DestroyPool(*list, list->front);
    while (m_LargeBlocks != nullptr)
    {
        LargeBlock* block = m_LargeBlocks;
        m_LargeBlocks = block->next;
        LLAlloc::Free(block->raw);
        LLAlloc::Free(block);
    }
}

// A missing neighbour means the pool stands at that end, so the list's own front or back moves
// instead.
template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, Pool* pool)
{
    if (pool->previous != nullptr)
        pool->previous->next = pool->next;
    else
        list.front = pool->next;
    if (pool->next != nullptr)
        pool->next->previous = pool->previous;
    else
        list.back = pool->previous;
    pool->previous = pool->next = nullptr;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, Pool* pool)
{
    pool->previous = nullptr;
    pool->next = list.front;
    if (list.front != nullptr)
        list.front->previous = pool;
    else
        list.back = pool;
    list.front = pool;
}

// Allocates from one pool and, on success, makes it the list's front so that the next request
// tries it first. A failed try leaves the order and the statistics alone.
template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::TryPool(PoolList& list, Pool* pool, size_t size, int align)
{
    void* ptr = TlsfAllocateAligned(pool->heap, size_t(align), size);
    if (ptr == nullptr)
        return nullptr;
    if (list.front != pool)
    {
        Unlink(list, pool);
        PushFront(list, pool);
    }
    ++pool->liveBlocks;
    AddUsed(TlsfBlockSize(ptr)); // the request itself is counted once, in AllocateLocked
    return ptr;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::CreatePool(PoolList& list,
                                                                                        size_t size)
{
    size_t request = m_PoolSize;
    char* memory = static_cast<char*>(LLAlloc::Malloc(request));
    // Settles for a smaller pool when memory is short, but keeps it above twice the request: with
    // 1 MiB pools and a request of 100 KiB it tries 512 and 256 KiB and stops before 128.
    while (memory == nullptr && request / 2 > size * 2)
    {
        request /= 2;
        memory = static_cast<char*>(LLAlloc::Malloc(request));
    }
    if (memory == nullptr)
        return nullptr;
    Pool* pool = static_cast<Pool*>(LLAlloc::Malloc(sizeof(Pool)));
    TlsfHeap* heap = pool != nullptr ? TlsfCreate(memory, request) : nullptr;
    if (heap == nullptr)
    {
        LLAlloc::Free(pool);
        LLAlloc::Free(memory);
        return nullptr;
    }
    *pool = Pool{nullptr, nullptr, heap, memory, uint32_t(request), 0};
    AddReserved(request);
    AddBookkeeping(sizeof(Pool) + TlsfOverhead());
    PushFront(list, pool);
    return pool;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::DestroyPool(PoolList& list, Pool* pool)
{
    Unlink(list, pool);
    TlsfDestroy(pool->heap);
    // Uses the pool's own size, which can be smaller than m_PoolSize after CreatePool has halved
    // its request.
    RemoveReserved(pool->size);
    RemoveBookkeeping(sizeof(Pool) + TlsfOverhead());
    LLAlloc::Free(pool->memory);
    LLAlloc::Free(pool);
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, int align)
{
    size_t rawSize = size + size_t(align - 1) + kHeaderBytes;
    void* raw = LLAlloc::Malloc(rawSize);
    for (int attempt = 1; raw == nullptr && attempt <= 4; ++attempt)
    {
        ConsolePrintf("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large "
                      "allocation %llu.\n",
                      attempt, (unsigned long long)size);
        Thread::Sleep(attempt * 0.05);
        raw = LLAlloc::Malloc(rawSize);
    }
    if (raw == nullptr)
    {
        ConsolePrintf(
            "DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
            (unsigned long long)size);
        return nullptr;
    }
    LargeBlock* block = static_cast<LargeBlock*>(LLAlloc::Malloc(sizeof(LargeBlock)));
    if (block == nullptr)
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    char* base = static_cast<char*>(raw);
    // The smallest padding that puts user on a multiple of align, a power of two. With align 16
    // and a base ending in hex 0, base + 8 is 8 past a multiple, so padding is 8 and user is base
    // + 16; a base ending in hex 8 needs none.
    size_t padding = size_t(align - 1) & (0 - (reinterpret_cast<uintptr_t>(base) + kHeaderBytes));
    char* user = base + padding + kHeaderBytes;
    uint64_t header = uint64_t(size) * 2 + (padding != 0 ? 1 : 0);
    std::memcpy(user - kHeaderBytes, &header, sizeof(header));
    *block = LargeBlock{m_LargeBlocks, raw, user, rawSize, size};
    m_LargeBlocks = block;
    // Only the user bytes count as reserved and used. The header and the allowance for padding go
    // to bookkeeping, and TryDeallocate removes the same three amounts.
    AddReserved(size);
    AddUsed(size);
    AddBookkeeping(rawSize - size);
    return user;
}

// Expects the caller to hold the lock when locking is on. Pools are asked for the rounded size n,
// while the limits against m_PoolSize and the large block use the size as requested.
template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::AllocateLocked(size_t size, int align)
{
    if (align < 16)
        align = 16;
    // The mask needs align to be a power of two. A sum that wraps comes out below size and is
    // caught by the next test. A size of 5000 with align 16 becomes 5008 here and 5120 after the
    // pool rounding.
    size_t n = (size + size_t(align) - 1) & ~size_t(align - 1);
    if (n < size || !RoundToPoolGranularity(n))
    {
        ReportMessage("Size overflow in allocator.", 0, "", __LINE__, kLogModeAllocatorError, 0);
        return nullptr;
    }
    PoolList& list = n < m_SmallThreshold ? m_SmallPools : m_Pools;
    void* ptr = nullptr;
    if (size < m_PoolSize && list.front != nullptr)
        ptr = TryPool(list, list.front, n, align);
    // A request of a quarter pool or more gets at most one try, at the front pool, before it
    // becomes a large block. With 1 MiB pools, 300 KiB stops at the front, while 200 KiB searches
    // the rest and may open a new pool.
    if (ptr == nullptr && size < m_PoolSize / 4)
    {
        // Starts with the pool whose last success is oldest. The link is read before the try
        // because a success moves the pool to the front.
        for (Pool* pool = list.back; pool != nullptr && ptr == nullptr;)
        {
            Pool* previous = pool->previous;
            ptr = TryPool(list, pool, n, align);
            pool = previous;
        }
        if (ptr == nullptr && m_PoolSize > size * 2)
        {
            Pool* pool = CreatePool(list, size);
            if (pool != nullptr)
                ptr = TryPool(list, pool, n, align);
        }
    }
    if (ptr == nullptr)
        ptr = AllocateLarge(size, align);
    // The one place that counts the allocation for both routes; TryPool and AllocateLarge add
    // bytes only.
    if (ptr != nullptr)
        CountAllocation(1);
    return ptr;
}

template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    return AllocateLocked(size, align);
}

// Matches any address inside a pool's memory, not just the start of a block. The list is handed
// back so that TryDeallocate can unlink the pool from the right one.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::FindPool(const void* ptr,
                                                                                      PoolList** list)
{
    const char* p = static_cast<const char*>(ptr);
    for (PoolList* l : {&m_SmallPools, &m_Pools})
    {
        for (Pool* pool = l->front; pool != nullptr; pool = pool->next)
        {
            if (p >= pool->memory && p < pool->memory + pool->size)
            {
                if (list != nullptr)
                    *list = l;
                return pool;
            }
        }
    }
    return nullptr;
}

// Matches only the exact pointer that was handed out. The predecessor, null for the head, is
// handed back because removal from a singly linked list must patch the link before.
template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeBlock*
DynamicHeapAllocator<LLAlloc>::FindLargeBlock(const void* ptr, LargeBlock** previous)
{
    LargeBlock* before = nullptr;
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; before = block, block = block->next)
    {
        if (block->user == ptr)
        {
            if (previous != nullptr)
                *previous = before;
            return block;
        }
    }
    return nullptr;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    OptionalLock lock(m_Mutex, m_UseLocking);
    PoolList* list = nullptr;
    if (Pool* pool = FindPool(ptr, &list))
    {
        // The size is read while the block is still live, and takes off what TryPool or a later
        // resize added.
        RegisterDeallocation(TlsfBlockSize(ptr), 0);
        --pool->liveBlocks;
        TlsfFree(pool->heap, ptr);
        // An emptied pool is destroyed at once, so the next request that finds no room has to
        // create one again.
        if (pool->liveBlocks == 0)
            DestroyPool(*list, pool);
        return true;
    }
    LargeBlock* previous = nullptr;
    if (LargeBlock* block = FindLargeBlock(ptr, &previous))
    {
        if (previous != nullptr)
            previous->next = block->next;
        else
            m_LargeBlocks = block->next;
        RemoveReserved(block->size);
        RegisterDeallocation(block->size, block->rawSize - block->size);
        LLAlloc::Free(block->raw);
        LLAlloc::Free(block);
        return true;
    }
    return false;
}

template <class LLAlloc> void DynamicHeapAllocator<LLAlloc>::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

// Tries to resize within the block's own pool, then falls back to a fresh block, a copy and a
// free. A null ptr acts as Allocate and a zero size as Deallocate. If no fresh block can be had,
// null is returned and the old block is not freed; a pointer this heap does not own also gives
// null.
template <class LLAlloc> void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    OptionalLock lock(m_Mutex, m_UseLocking);
    if (align < 16)
        align = 16;
    size_t oldSize;
    if (Pool* pool = FindPool(ptr, nullptr))
    {
        oldSize = TlsfBlockSize(ptr);
        size_t rounded = (size + size_t(align) - 1) & ~size_t(align - 1);
        // A rounded size that wrapped skips the pool's resize, and AllocateLocked then reports the
        // overflow.
        void* moved =
            rounded >= size ? TlsfReallocateAligned(pool->heap, ptr, size_t(align), rounded) : nullptr;
        if (moved != nullptr)
        {
            RegisterResize(oldSize, TlsfBlockSize(moved));
            return moved;
        }
    }
    else if (LargeBlock* block = FindLargeBlock(ptr, nullptr))
        oldSize = block->size;
    else
        return nullptr;
    void* fresh = AllocateLocked(size, align);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    TryDeallocate(ptr);
    return fresh;
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::NeedsLockForQuery() const
{
    return m_UseLocking || !CurrentThreadIsMainThread();
}

template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::Contains(const void* ptr)
{
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    return FindPool(ptr, nullptr) != nullptr || FindLargeBlock(ptr, nullptr) != nullptr;
}

template <class LLAlloc> size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* ptr)
{
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    if (FindPool(ptr, nullptr) != nullptr)
        return TlsfBlockSize(ptr);
    if (LargeBlock* block = FindLargeBlock(ptr, nullptr))
        return block->size;
    return 0;
}

// Beyond the TLSF heap's own check, the used blocks of each pool are counted and must equal
// liveBlocks, since that count decides when TryDeallocate destroys the pool. Large blocks are not
// examined.
template <class LLAlloc> bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    struct Tally
    {
        uint32_t used = 0;
    };
    for (PoolList* list : {&m_SmallPools, &m_Pools})
    {
        for (Pool* pool = list->front; pool != nullptr; pool = pool->next)
        {
            if (!TlsfCheck(pool->heap))
                return false;
            Tally tally;
            TlsfWalk(
                pool->heap,
                [](void*, size_t, bool used, void* user) { static_cast<Tally*>(user)->used += used; },
                &tally);
            if (tally.used != pool->liveBlocks)
                return false;
        }
    }
    return true;
}

// A widened last range can take in addresses that belong to others, so a hit in it has to be
// confirmed with Contains. With capacity 8 and ten ranges, the eighth entry spans the last three
// and 8 is returned.
template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetAddressRanges(AddressRange* ranges, int capacity)
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    int count = 0;
    auto add = [&](const void* begin, size_t bytes)
    {
        AddressRange range{begin, static_cast<const char*>(begin) + bytes};
        if (count < capacity)
        {
            ranges[count++] = range;
            return;
        }
        // More than fit: the last range widens to cover the rest.
        AddressRange& last = ranges[capacity - 1];
        last.begin = range.begin < last.begin ? range.begin : last.begin;
        last.end = range.end > last.end ? range.end : last.end;
    };
    for (PoolList* list : {&m_SmallPools, &m_Pools})
        for (Pool* pool = list->front; pool != nullptr; pool = pool->next)
            add(pool->memory, pool->size);
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; block = block->next)
        add(block->raw, block->rawSize);
    return count;
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    int count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_Pools})
        for (Pool* pool = list->front; pool != nullptr; pool = pool->next)
            ++count;
    return count;
}

template <class LLAlloc> int DynamicHeapAllocator<LLAlloc>::GetLargeBlockCount() const
{
    int count = 0;
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; block = block->next)
        ++count;
    return count;
}

// The member bodies live in this source file, so each LLAlloc in use needs its instantiation here.
template class DynamicHeapAllocator<LowLevelAllocator>;
