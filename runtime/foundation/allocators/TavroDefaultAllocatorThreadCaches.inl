// The per-thread caches of small blocks: making and detaching them,
// refilling and flushing their bins, and small allocations and frees through them.
// Included once, by TavroDefaultAllocator.cpp, after the block helpers it
// uses; instantiated with the heap there.

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::EnableThreadCaches()
{
    AutoLock lock(CacheListMutex());
    if (m_CacheSlot >= 0)
        return;
    for (int slot = 0; slot < kCacheSlots; ++slot)
    {
        if ((g_UsedCacheSlots & (1u << slot)) == 0)
        {
            g_UsedCacheSlots |= 1u << slot;
            m_CacheSlot = slot;
            return;
        }
    }
}

template <class LLAlloc>
[[gnu::always_inline]] inline typename TavroDefaultAllocator<LLAlloc>::ThreadCache*
TavroDefaultAllocator<LLAlloc>::CallingThreadCache()
{
    CacheEntry& entry = t_ThreadCaches.entries[m_CacheSlot];
    ThreadCache* cache = static_cast<ThreadCache*>(entry.cache);
    if (cache != nullptr && cache->owner.load(std::memory_order_relaxed) == this)
        return cache;
    return MakeThreadCache();
}

template <class LLAlloc>
[[gnu::noinline]] typename TavroDefaultAllocator<LLAlloc>::ThreadCache*
TavroDefaultAllocator<LLAlloc>::MakeThreadCache()
{
    ThreadCacheTable& table = t_ThreadCaches;
    if (table.ended)
        return nullptr;
    CacheEntry& entry = table.entries[m_CacheSlot];
    if (entry.cache != nullptr)
    {
        // A heap that has gone left this slot's cache behind: its blocks went
        // back with it, the cache itself is freed here.
        ThreadCache* stale = static_cast<ThreadCache*>(entry.cache);
        stale->~ThreadCache();
        LLAlloc::Free(stale);
        entry = CacheEntry{};
    }
    // Lines of its own: another thread's cache or blocks next to it would
    // share the lines its thread writes on every operation.
    void* memory = LLAlloc::MallocLines(sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    t_ThreadCacheGuard.armed = true;
    ThreadCache* cache = new (memory) ThreadCache();
    {
        // The list changes under both mutexes, so that either one keeps it
        // still for a reader (a refill reads it under the heap's own).
        AutoLock lock(CacheListMutex());
        AutoLock heapLock(m_Mutex);
        cache->owner.store(this, std::memory_order_relaxed);
        cache->next = m_Caches;
        m_Caches = cache;
    }
    entry = CacheEntry{this, cache, &FlushAndDetach};
    return cache;
}

// At thread exit: the blocks and the thread's statistics go to the heap (when
// it still exists), and the cache is freed.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FlushAndDetach(void* heap, void* memory)
{
    ThreadCache* cache = static_cast<ThreadCache*>(memory);
    {
        AutoLock lock(CacheListMutex());
        TavroDefaultAllocator* owner = cache->owner.load(std::memory_order_relaxed);
        if (owner == heap)
        {
            owner->FlushCache(*cache);
            AutoLock heapLock(owner->m_Mutex);
            for (ThreadCache** link = &owner->m_Caches; *link != nullptr; link = &(*link)->next)
            {
                if (*link == cache)
                {
                    *link = cache->next;
                    break;
                }
            }
            // The thread's share of the statistics stays with the heap.
            owner->m_EndedUsed.fetch_add(cache->used.load(std::memory_order_relaxed),
                                         std::memory_order_relaxed);
            owner->m_EndedAllocations.fetch_add(cache->allocations.load(std::memory_order_relaxed),
                                                std::memory_order_relaxed);
        }
    }
    cache->~ThreadCache();
    LLAlloc::Free(cache);
}

// Blocks that came home are taken before slots are carved, so that runs empty
// out; a kept run is taken only when the listed ones have neither, and a fresh
// run made only when none is kept.
template <class LLAlloc>
bool TavroDefaultAllocator<LLAlloc>::RefillBin(ThreadCache& cache, int sizeClass, size_t taking)
{
    void* head = nullptr;
    void* tail = nullptr;
    uint32_t count = 0;
    const uint32_t refill = RefillCount(sizeClass);
    {
        AutoLock lock(m_Mutex);
        while (count < refill)
        {
            ClassRun* run = m_Runs[sizeClass];
            if (run == nullptr)
            {
                run = count == 0 ? TakeKeptRun(sizeClass) : nullptr;
                if (run == nullptr)
                    break;
                ListRun(run);
            }
            // All of a run's free blocks when the bin holds them, else as
            // many as a refill wants (each one more a cache miss).
            if (run->freeCount != 0)
                count += TakeFreeBlocks(
                    run, count + run->freeCount <= BinCapacity(sizeClass) ? run->freeCount : refill - count,
                    head, tail);
            if (count < refill)
                count += CarveRun(run, refill - count, head, tail);
            if (run->freeCount == 0 && run->carved == run->blockCount)
                UnlinkRun(run);
        }
        if (count != 0)
            NotePeakOfCachesLocked(int64_t(taking));
    }
    if (count == 0)
    {
        ClassRun* run = MakeRun(sizeClass);
        if (run == nullptr)
            return false;
        {
            AutoLock lock(m_Mutex);
            count = CarveRun(run, refill, head, tail);
            if (count != 0)
            {
                AddReserved(run->bytes);
                AddBookkeeping(kRunHeadBytes);
                m_RunBytes += run->bytes;
                if (run->carved < run->blockCount)
                    ListRun(run);
                NotePeakOfCachesLocked(int64_t(taking));
            }
        }
        if (count == 0)
        {
            LLAlloc::Free(run);
            return false;
        }
    }
    cache.bins[sizeClass] = head;
    cache.counts[sizeClass] = count;
    return true;
}

template <class LLAlloc>
void TavroDefaultAllocator<LLAlloc>::FlushBin(ThreadCache& cache, int sizeClass, uint32_t keep)
{
    AutoLock lock(m_Mutex);
    while (cache.counts[sizeClass] > keep)
    {
        void* user = cache.bins[sizeClass];
        cache.bins[sizeClass] = LinkOf(user);
        --cache.counts[sizeClass];
        ReturnToRun(user);
    }
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FlushCache(ThreadCache& cache)
{
    for (int c = 0; c < kClassCount; ++c)
        if (cache.counts[c] != 0)
            FlushBin(cache, c, 0);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FreeClassBlockWithoutCache(void* user)
{
    uint64_t header = ReadHeader(user);
    AutoLock lock(m_Mutex);
    m_EndedUsed.fetch_sub(int64_t(SizeOf(header)), std::memory_order_relaxed);
    m_EndedAllocations.fetch_sub(1, std::memory_order_relaxed);
    StoreHeader(user, header | kCachedBit);
    ReturnToRun(user);
}

// Under m_Mutex, which keeps the list of caches still: a refill notes the
// peak in the lock it holds already.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::NotePeakOfCachesLocked(int64_t taking)
{
    int64_t shares = SumOfCaches(&ThreadCache::used) + m_EndedUsed.load(std::memory_order_relaxed);
    int64_t total = int64_t(BaseAllocator::GetAllocatedMemorySize()) + shares + taking;
    if (total > 0)
        NotePeak(size_t(total));
}

// The system heap is thread-safe by itself: only the page table and the
// statistics are changed under the mutex, so threads do not queue up behind
// each other's calls into the heap.
template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::MakeBlock(size_t size, int align)
{
    void* raw = LLAlloc::Malloc(RawSize(size, align));
    if (raw == nullptr && GetKeptRunBytes() != 0)
    {
        // The system has no memory for it: the kept runs go back first.
        ReleaseKeptRuns(0);
        raw = LLAlloc::Malloc(RawSize(size, align));
    }
    if (raw == nullptr)
        return nullptr;
    void* user = WriteHeader(raw, size, align, 0);
    bool regionsFull;
    {
        AutoLock lock(m_Mutex);
        regionsFull = !RegisterBlock(user);
    }
    if (regionsFull)
        ReportRegionsFull();
    return user;
}

template <class LLAlloc>
[[gnu::always_inline]] inline void
TavroDefaultAllocator<LLAlloc>::TakeFromBin(ThreadCache& cache, int sizeClass, void* user, size_t size)
{
    cache.bins[sizeClass] = LinkOf(user);
    --cache.counts[sizeClass];
    StoreHeader(user, (uint64_t(size) * 2) | kClassBlockBit);
    cache.Change(cache.used, int64_t(size));
    cache.Change(cache.allocations, 1);
}

// The peak is noted when a bin is refilled, with the block the refill is for
// (the shared heap's own blocks note theirs as they are made).
template <class LLAlloc>
[[gnu::noinline]] void* TavroDefaultAllocator<LLAlloc>::AllocateAfterRefill(ThreadCache& cache, size_t size)
{
    int sizeClass = SizeClassOf(size);
    if (!RefillBin(cache, sizeClass, size))
        return MakeBlock(size, IsLineClass(sizeClass) ? kLineClassAlign : kDefaultAlign);
    void* user = cache.bins[sizeClass];
    TakeFromBin(cache, sizeClass, user, size);
    return user;
}

// Inline in every caller: the refill and the flush are the only calls left.
template <class LLAlloc>
[[gnu::always_inline]] inline void* TavroDefaultAllocator<LLAlloc>::AllocateFromCache(ThreadCache& cache,
                                                                                      size_t size)
{
    int sizeClass = SizeClassOf(size);
    void* user = cache.bins[sizeClass];
    if (user == nullptr) [[unlikely]]
        return AllocateAfterRefill(cache, size);
    TakeFromBin(cache, sizeClass, user, size);
    return user;
}

template <class LLAlloc>
[[gnu::always_inline]] inline bool TavroDefaultAllocator<LLAlloc>::FreeIntoCache(ThreadCache& cache,
                                                                                 void* ptr, uint64_t header)
{
    size_t size = SizeOf(header);
    int sizeClass = SizeClassOf(size == 0 ? 1 : size);
    if (cache.counts[sizeClass] >= BinCapacity(sizeClass)) [[unlikely]]
        FlushBin(cache, sizeClass, BinCapacity(sizeClass) / 2);
    StoreHeader(ptr, header | kCachedBit);
    SetLink(ptr, cache.bins[sizeClass]);
    cache.bins[sizeClass] = ptr;
    ++cache.counts[sizeClass];
    cache.Change(cache.used, -int64_t(size));
    cache.Change(cache.allocations, -1);
    return true;
}

// ptr is a live class block of this heap.
template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::FreeIntoCache(ThreadCache& cache, void* ptr)
{
    return FreeIntoCache(cache, ptr, ReadHeader(ptr));
}

// The small paths come in two: the usual case calls nothing (so it saves no
// registers), and anything else (no cache yet, an empty or full bin, a leaf
// not found lately) goes to the whole path, which answers the same.
template <class LLAlloc>
[[gnu::always_inline]] inline typename TavroDefaultAllocator<LLAlloc>::ThreadCache*
TavroDefaultAllocator<LLAlloc>::CallingThreadCacheIfMade()
{
    ThreadCache* cache = static_cast<ThreadCache*>(t_ThreadCaches.entries[m_CacheSlot].cache);
    return cache != nullptr && cache->owner.load(std::memory_order_relaxed) == this ? cache : nullptr;
}

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::AllocateSmall(size_t size)
{
    ThreadCache* cache = CallingThreadCacheIfMade();
    if (cache == nullptr) [[unlikely]]
        return AllocateSmallInFull(size);
    int sizeClass = SizeClassOf(size);
    void* user = cache->bins[sizeClass];
    if (user == nullptr) [[unlikely]]
        return AllocateSmallInFull(size);
    TakeFromBin(*cache, sizeClass, user, size);
    return user;
}

template <class LLAlloc>
[[gnu::noinline]] void* TavroDefaultAllocator<LLAlloc>::AllocateSmallInFull(size_t size)
{
    ThreadCache* cache = CallingThreadCache();
    return cache != nullptr ? AllocateFromCache(*cache, size) : nullptr;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::TryDeallocateSmall(void* ptr)
{
    ThreadCache* cache = CallingThreadCacheIfMade();
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (cache == nullptr || (address & 15) != 0) [[unlikely]]
        return TryDeallocateSmallInFull(ptr);
    uintptr_t key = address >> 13;
    const typename ThreadCache::RecentLeaf& recent = cache->recentLeaves[key % ThreadCache::kRecentLeaves];
    if (recent.key != key) [[unlikely]]
        return TryDeallocateSmallInFull(ptr);
    if (((LoadShared(&recent.leaf[(address >> 9) & 15]) >> ((address >> 4) & 31)) & 1) == 0)
        return false;
    uint64_t header = ReadHeader(ptr);
    if ((header & (kCachedBit | kClassBlockBit)) != kClassBlockBit)
        return false;
    // A live class block holds at least one byte (a request of none is made
    // as one of one).
    size_t size = SizeOf(header);
    int sizeClass = SizeClassOf(size);
    if (cache->counts[sizeClass] >= BinCapacity(sizeClass)) [[unlikely]]
        return TryDeallocateSmallInFull(ptr);
    StoreHeader(ptr, header | kCachedBit);
    SetLink(ptr, cache->bins[sizeClass]);
    cache->bins[sizeClass] = ptr;
    ++cache->counts[sizeClass];
    cache->Change(cache->used, -int64_t(size));
    cache->Change(cache->allocations, -1);
    return true;
}

template <class LLAlloc>
[[gnu::noinline]] bool TavroDefaultAllocator<LLAlloc>::TryDeallocateSmallInFull(void* ptr)
{
    ThreadCache* cache = CallingThreadCache();
    if (cache == nullptr || !IsInBitmap(*cache, ptr))
        return false;
    uint64_t header = ReadHeader(ptr);
    if ((header & (kCachedBit | kClassBlockBit)) != kClassBlockBit)
        return false;
    return FreeIntoCache(*cache, ptr, header);
}
