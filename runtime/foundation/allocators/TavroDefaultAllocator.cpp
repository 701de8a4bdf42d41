#include "runtime/foundation/allocators/TavroDefaultAllocator.h"

#include <atomic>
#include <cstring>
#include <new>

#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/logging/Logging.h"

// The block header is one 64-bit word right before the user pointer:
// size * 2 + padded. With padding, the padding bytes hold 0xAA and the 4 bytes
// before the header hold the padding length. Two bits above any size serve the
// thread caches: the raw block holds a whole size class, and the block lies
// in a thread cache (freed, not live).
namespace
{
constexpr size_t kHeaderBytes = 8;
constexpr size_t kBookkeepingPerBlock = 23;
constexpr uint64_t kClassBlockBit = uint64_t(1) << 62;
constexpr uint64_t kCachedBit = uint64_t(1) << 63;
constexpr uint64_t kSizeBits = ~(kClassBlockBit | kCachedBit);

// Sixteen classes of 16 bytes up to 256, all with the default alignment.
constexpr int kClassCount = 16;
constexpr uint32_t kBinCapacity = 32;
constexpr uint32_t kBinKeptAfterFlush = 16;
constexpr int kDefaultAlign = 16;

int SizeClassOf(size_t size)
{
    return int((size + 15) / 16) - 1;
}

size_t ClassSize(int sizeClass)
{
    return size_t(sizeClass + 1) * 16;
}

size_t RawSize(size_t size, int align)
{
    return size + size_t(align - 1) + kHeaderBytes;
}

size_t PaddingFor(const void* raw, int align)
{
    return size_t(align - 1) & (0 - (reinterpret_cast<uintptr_t>(raw) + kHeaderBytes));
}

uint64_t* HeaderWord(const void* user)
{
    return reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(user)) - kHeaderBytes);
}

// Other threads may read a header while its owner changes it (ownership
// questions about cached blocks), so the word is accessed atomically.
uint64_t ReadHeader(const void* user)
{
    return __atomic_load_n(HeaderWord(user), __ATOMIC_RELAXED);
}

void StoreHeader(void* user, uint64_t header)
{
    __atomic_store_n(HeaderWord(user), header, __ATOMIC_RELAXED);
}

size_t SizeOf(uint64_t header)
{
    return size_t((header & kSizeBits) >> 1);
}

void* WriteHeader(void* raw, size_t size, int align, uint64_t flags)
{
    char* base = static_cast<char*>(raw);
    size_t padding = PaddingFor(raw, align);
    char* user = base + padding + kHeaderBytes;
    if (padding != 0)
    {
        std::memset(base, 0xAA, padding);
        uint32_t length = uint32_t(padding);
        std::memcpy(user - kHeaderBytes - sizeof(length), &length, sizeof(length));
    }
    StoreHeader(user, (uint64_t(size) * 2 + (padding != 0 ? 1 : 0)) | flags);
    return user;
}

size_t ReadPadding(const void* user)
{
    if ((ReadHeader(user) & 1) == 0)
        return 0;
    uint32_t length;
    std::memcpy(&length, static_cast<const char*>(user) - kHeaderBytes - sizeof(length), sizeof(length));
    return length;
}

char* RawFromUser(void* user)
{
    return static_cast<char*>(user) - kHeaderBytes - ReadPadding(user);
}

// What a block took from the system beyond its own size.
size_t ReservedFor(uint64_t header)
{
    size_t size = SizeOf(header);
    if ((header & kClassBlockBit) != 0)
        size = ClassSize(SizeClassOf(size == 0 ? 1 : size));
    return size + kBookkeepingPerBlock;
}

template <class T> T LoadShared(T* slot)
{
    return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
}

template <class T> void StoreShared(T* slot, T value)
{
    __atomic_store_n(slot, value, __ATOMIC_RELEASE);
}

// Table entries: a table is an array of references followed by its count of
// used entries; a leaf holds 16 bitmap words and its count of set bits.
struct Indices
{
    unsigned top, second, third, word, bit;
};

Indices Split(const void* ptr)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    return {unsigned((a >> 25) & 127), unsigned((a >> 18) & 127), unsigned((a >> 13) & 31),
            unsigned((a >> 9) & 15), unsigned((a >> 4) & 31)};
}
// The calling thread's caches, one per cache slot. A heap with caches holds
// one of eight process-wide slots, so that its thread's cache is found
// without a search.
struct CacheEntry
{
    void* heap;
    void* cache;
    void (*flushAndDetach)(void* heap, void* cache);
};

constexpr int kCacheSlots = 8;

// Guards every heap's list of caches and the slots.
Mutex& CacheListMutex()
{
    static Mutex mutex;
    return mutex;
}

uint32_t g_UsedCacheSlots = 0; // bit per slot, under CacheListMutex

// Plain data, so that it stays readable after the thread's destructors ran
// (static destructors still free memory on the main thread): once ended, the
// thread is served without caches.
struct ThreadCacheTable
{
    CacheEntry entries[kCacheSlots];
    bool ended;
};

thread_local constinit ThreadCacheTable t_ThreadCaches = {};

// Gives the caches back when the thread ends; armed with the first cache.
struct ThreadCacheGuard
{
    bool armed = false;
    ~ThreadCacheGuard()
    {
        ThreadCacheTable& table = t_ThreadCaches;
        table.ended = true;
        for (CacheEntry& entry : table.entries)
        {
            if (entry.cache != nullptr)
                entry.flushAndDetach(entry.heap, entry.cache);
            entry = CacheEntry{};
        }
    }
};

thread_local ThreadCacheGuard t_ThreadCacheGuard;
} // namespace

template <class LLAlloc> struct TavroDefaultAllocator<LLAlloc>::ThreadCache
{
    std::atomic<TavroDefaultAllocator*> owner{nullptr}; // null once the heap is gone
    ThreadCache* next = nullptr;                        // in the heap's list
    void* bins[kClassCount] = {};                       // linked through each block's first word
    uint32_t counts[kClassCount] = {};
    // This thread's changes to the heap's statistics (one writer: the thread).
    std::atomic<int64_t> used{0};
    std::atomic<int64_t> allocations{0}; // each also brings or takes its bookkeeping
    // Leaves this thread found lately, by 8 KiB granule (tables stay while
    // caches are on, so a leaf once found stays valid).
    uintptr_t leafKeys[16] = {};
    const uint64_t* leaves[16] = {};

    void Change(std::atomic<int64_t>& field, int64_t by)
    {
        field.store(field.load(std::memory_order_relaxed) + by, std::memory_order_release);
    }
};

template <class LLAlloc>
TavroDefaultAllocator<LLAlloc>::TavroDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc> TavroDefaultAllocator<LLAlloc>::~TavroDefaultAllocator()
{
    // Cached blocks go back to the system; the threads free their caches.
    {
        AutoLock lock(CacheListMutex());
        for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        {
            for (int c = 0; c < kClassCount; ++c)
            {
                while (void* user = cache->bins[c])
                {
                    cache->bins[c] = *static_cast<void**>(user);
                    LLAlloc::Free(RawFromUser(user));
                }
                cache->counts[c] = 0;
            }
            cache->owner.store(nullptr, std::memory_order_relaxed);
        }
        m_Caches = nullptr;
        if (m_CacheSlot >= 0)
            g_UsedCacheSlots &= ~(1u << m_CacheSlot);
    }
    // Blocks still live are not given back; the tables are.
    for (Region& region : m_Regions)
    {
        if (region.top == nullptr)
            continue;
        for (int i = 0; i < 128; ++i)
        {
            void** second = static_cast<void**>(region.top[i]);
            if (second == nullptr)
                continue;
            for (int j = 0; j < 128; ++j)
            {
                void** third = static_cast<void**>(second[j]);
                if (third == nullptr)
                    continue;
                for (int k = 0; k < 32; ++k)
                    LLAlloc::Free(third[k]);
                LLAlloc::Free(third);
            }
            LLAlloc::Free(second);
        }
        LLAlloc::Free(region.top);
        region.top = nullptr;
    }
    LLAlloc::Free(m_Unrecorded);
}

// Readers without the mutex (the thread caches' frees) see a region once its
// top table is published; with caches on, a region is never given back.
template <class LLAlloc> int TavroDefaultAllocator<LLAlloc>::FindRegion(const void* ptr) const
{
    uint32_t high = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
    for (int i = 0; i < kRegionCount; ++i)
        if (LoadShared(&m_Regions[i].top) != nullptr && LoadShared(&m_Regions[i].highHalf) == high)
            return i;
    return -1;
}

template <class LLAlloc> void** TavroDefaultAllocator<LLAlloc>::FindTop(const void* ptr) const
{
    int index = FindRegion(ptr);
    return index >= 0 ? LoadShared(&m_Regions[index].top) : nullptr;
}

// A table keeps its count of used entries in the slot after its last entry.
template <class LLAlloc>
void* TavroDefaultAllocator<LLAlloc>::ChildTable(void** table, unsigned index, int entries, size_t bytes)
{
    if (table[index] == nullptr)
    {
        void* child = LLAlloc::CallocChecked(1, bytes);
        if (child == nullptr)
            return nullptr;
        StoreShared(&table[index], child);
        ++reinterpret_cast<uintptr_t&>(table[entries]);
        AddBookkeeping(bytes);
    }
    return table[index];
}

template <class LLAlloc>
bool TavroDefaultAllocator<LLAlloc>::DropChildTable(void** table, unsigned index, int entries, size_t bytes)
{
    LLAlloc::Free(table[index]);
    StoreShared(&table[index], static_cast<void*>(nullptr));
    RemoveBookkeeping(bytes);
    return --reinterpret_cast<uintptr_t&>(table[entries]) == 0;
}

template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::Recorded
TavroDefaultAllocator<LLAlloc>::RecordPointer(const void* ptr)
{
    int index = FindRegion(ptr);
    Region* region = index >= 0 ? &m_Regions[index] : nullptr;
    if (region == nullptr)
    {
        for (Region& r : m_Regions)
        {
            if (r.top == nullptr)
            {
                region = &r;
                break;
            }
        }
        if (region == nullptr)
            return Recorded::kRegionsFull;
        void** top = static_cast<void**>(LLAlloc::CallocChecked(1, kTopTableBytes));
        if (top == nullptr)
            return Recorded::kNo;
        StoreShared(&region->highHalf, uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32));
        StoreShared(&region->top, top);
        AddBookkeeping(kTopTableBytes);
    }

    Indices at = Split(ptr);
    void** second = static_cast<void**>(ChildTable(region->top, at.top, 128, kSecondTableBytes));
    void** third = second != nullptr
                       ? static_cast<void**>(ChildTable(second, at.second, 128, kThirdTableBytes))
                       : nullptr;
    uint64_t* leaf =
        third != nullptr ? static_cast<uint64_t*>(ChildTable(third, at.third, 32, kLeafBytes)) : nullptr;
    if (leaf == nullptr)
        return Recorded::kNo;
    StoreShared(&leaf[at.word], leaf[at.word] | uint64_t(1) << at.bit);
    ++leaf[16];
    return Recorded::kYes;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetPointer(const void* ptr)
{
    int index = FindRegion(ptr);
    Region* region = index >= 0 ? &m_Regions[index] : nullptr;
    if (region == nullptr)
        return;
    Indices at = Split(ptr);
    void** top = region->top;
    void** second = static_cast<void**>(top[at.top]);
    void** third = static_cast<void**>(second[at.second]);
    uint64_t* leaf = static_cast<uint64_t*>(third[at.third]);
    StoreShared(&leaf[at.word], leaf[at.word] & ~(uint64_t(1) << at.bit));
    // With thread caches, frees walk the tables without the mutex: empty
    // tables then stay until the heap goes.
    if (--leaf[16] != 0 || HasThreadCaches())
        return;
    // Empty tables are given back, up to the region's top table.
    if (!DropChildTable(third, at.third, 32, kLeafBytes) ||
        !DropChildTable(second, at.second, 128, kThirdTableBytes) ||
        !DropChildTable(top, at.top, 128, kSecondTableBytes))
        return;
    LLAlloc::Free(top);
    StoreShared(&region->top, static_cast<void**>(nullptr));
    RemoveBookkeeping(kTopTableBytes);
}

template <class LLAlloc> const uint64_t* TavroDefaultAllocator<LLAlloc>::FindLeaf(const void* ptr) const
{
    void** top = FindTop(ptr);
    if (top == nullptr)
        return nullptr;
    Indices at = Split(ptr);
    void** second = static_cast<void**>(LoadShared(&top[at.top]));
    void** third = second != nullptr ? static_cast<void**>(LoadShared(&second[at.second])) : nullptr;
    return third != nullptr ? static_cast<const uint64_t*>(LoadShared(&third[at.third])) : nullptr;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::IsInBitmap(const void* ptr) const
{
    if ((reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    const uint64_t* leaf = FindLeaf(ptr);
    Indices at = Split(ptr);
    return leaf != nullptr && ((LoadShared(&leaf[at.word]) >> at.bit) & 1) != 0;
}

// The same through the thread's recent leaves: one load instead of the walk.
template <class LLAlloc>
bool TavroDefaultAllocator<LLAlloc>::IsInBitmap(ThreadCache& cache, const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if ((address & 15) != 0)
        return false;
    uintptr_t key = address >> 13;
    unsigned slot = unsigned(key & 15);
    const uint64_t* leaf = cache.leafKeys[slot] == key ? cache.leaves[slot] : nullptr;
    if (leaf == nullptr)
    {
        leaf = FindLeaf(ptr);
        if (leaf == nullptr)
            return false;
        cache.leafKeys[slot] = key;
        cache.leaves[slot] = leaf;
    }
    return ((LoadShared(&leaf[(address >> 9) & 15]) >> ((address >> 4) & 31)) & 1) != 0;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::IsRecorded(const void* ptr) const
{
    if (IsInBitmap(ptr))
        return true;
    for (size_t i = 0; i < m_UnrecordedCount; ++i)
        if (m_Unrecorded[i] == ptr)
            return true;
    return false;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ReportRegionsFull()
{
    ReportMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kLogModeError, 0);
}

// False when the sixth-region message is due (the caller reports it once the
// mutex is released: the log may allocate).
template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::RegisterBlock(void* user)
{
    Recorded recorded = RecordPointer(user);
    if (recorded != Recorded::kYes)
    {
        if (m_UnrecordedCount == m_UnrecordedCapacity)
        {
            size_t capacity = m_UnrecordedCapacity == 0 ? 16 : m_UnrecordedCapacity * 2;
            void** grown = static_cast<void**>(LLAlloc::Realloc(m_Unrecorded, capacity * sizeof(void*)));
            if (grown != nullptr)
            {
                m_Unrecorded = grown;
                m_UnrecordedCapacity = capacity;
            }
        }
        if (m_UnrecordedCount < m_UnrecordedCapacity)
            m_Unrecorded[m_UnrecordedCount++] = user;
    }
    uint64_t header = ReadHeader(user);
    RegisterAllocation(SizeOf(header), kBookkeepingPerBlock);
    AddReserved(ReservedFor(header));
    return recorded != Recorded::kRegionsFull;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetBlock(const void* user)
{
    for (size_t i = 0; i < m_UnrecordedCount; ++i)
    {
        if (m_Unrecorded[i] == user)
        {
            m_Unrecorded[i] = m_Unrecorded[--m_UnrecordedCount];
            return;
        }
    }
    ForgetPointer(user);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::UnregisterBlock(void* user)
{
    ForgetBlock(user);
    uint64_t header = ReadHeader(user);
    RegisterDeallocation(SizeOf(header), kBookkeepingPerBlock);
    RemoveReserved(ReservedFor(header));
}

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
typename TavroDefaultAllocator<LLAlloc>::ThreadCache* TavroDefaultAllocator<LLAlloc>::CallingThreadCache()
{
    CacheEntry& entry = t_ThreadCaches.entries[m_CacheSlot];
    ThreadCache* cache = static_cast<ThreadCache*>(entry.cache);
    if (cache != nullptr && cache->owner.load(std::memory_order_relaxed) == this)
        return cache;
    return MakeThreadCache();
}

template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::ThreadCache* TavroDefaultAllocator<LLAlloc>::MakeThreadCache()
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
    void* memory = LLAlloc::CallocChecked(1, sizeof(ThreadCache));
    if (memory == nullptr)
        return nullptr;
    t_ThreadCacheGuard.armed = true;
    ThreadCache* cache = new (memory) ThreadCache();
    {
        AutoLock lock(CacheListMutex());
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
            // The thread's share of the statistics becomes the heap's own.
            int64_t used = cache->used.load(std::memory_order_relaxed);
            if (used >= 0)
                owner->AddUsed(size_t(used));
            else
                owner->RemoveUsed(size_t(-used));
            int64_t bookkeeping =
                cache->allocations.load(std::memory_order_relaxed) * int64_t(kBookkeepingPerBlock);
            if (bookkeeping >= 0)
                owner->AddBookkeeping(size_t(bookkeeping));
            else
                owner->RemoveBookkeeping(size_t(-bookkeeping));
            owner->CountAllocation(int32_t(cache->allocations.load(std::memory_order_relaxed)));
        }
    }
    cache->~ThreadCache();
    LLAlloc::Free(cache);
}

template <class LLAlloc>
void TavroDefaultAllocator<LLAlloc>::FlushBin(ThreadCache& cache, int sizeClass, uint32_t keep)
{
    void* released = nullptr;
    {
        AutoLock lock(m_Mutex);
        while (cache.counts[sizeClass] > keep)
        {
            void* user = cache.bins[sizeClass];
            cache.bins[sizeClass] = *static_cast<void**>(user);
            --cache.counts[sizeClass];
            // Its share of used, count and bookkeeping already left with the free.
            ForgetBlock(user);
            RemoveReserved(ReservedFor(ReadHeader(user)));
            *static_cast<void**>(user) = released;
            released = user;
        }
    }
    while (released != nullptr)
    {
        void* next = *static_cast<void**>(released);
        LLAlloc::Free(RawFromUser(released));
        released = next;
    }
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FlushCache(ThreadCache& cache)
{
    for (int c = 0; c < kClassCount; ++c)
        if (cache.counts[c] != 0)
            FlushBin(cache, c, 0);
}

// The system heap is thread-safe by itself: only the page table and the
// statistics are changed under the mutex, so threads do not queue up behind
// each other's calls into the heap.
template <class LLAlloc>
void* TavroDefaultAllocator<LLAlloc>::MakeBlock(size_t size, size_t room, int align, uint64_t flags)
{
    void* raw = LLAlloc::Malloc(RawSize(room, align));
    if (raw == nullptr)
        return nullptr;
    void* user = WriteHeader(raw, size, align, flags);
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
void* TavroDefaultAllocator<LLAlloc>::AllocateFromCache(ThreadCache& cache, size_t size)
{
    int sizeClass = SizeClassOf(size);
    void* user = cache.bins[sizeClass];
    if (user == nullptr)
        return MakeBlock(size, ClassSize(sizeClass), kDefaultAlign, kClassBlockBit);
    cache.bins[sizeClass] = *static_cast<void**>(user);
    --cache.counts[sizeClass];
    StoreHeader(user, (uint64_t(size) * 2 + (ReadHeader(user) & 1)) | kClassBlockBit);
    cache.Change(cache.used, int64_t(size));
    cache.Change(cache.allocations, 1);
    return user;
}

// ptr is a live class block of this heap.
template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::FreeIntoCache(ThreadCache& cache, void* ptr)
{
    uint64_t header = ReadHeader(ptr);
    size_t size = SizeOf(header);
    int sizeClass = SizeClassOf(size == 0 ? 1 : size);
    if (cache.counts[sizeClass] == kBinCapacity)
        FlushBin(cache, sizeClass, kBinKeptAfterFlush);
    StoreHeader(ptr, header | kCachedBit);
    *static_cast<void**>(ptr) = cache.bins[sizeClass];
    cache.bins[sizeClass] = ptr;
    ++cache.counts[sizeClass];
    cache.Change(cache.used, -int64_t(size));
    cache.Change(cache.allocations, -1);
    return true;
}

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::AllocateSmall(size_t size)
{
    ThreadCache* cache = CallingThreadCache();
    return cache != nullptr ? AllocateFromCache(*cache, size) : nullptr;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::TryDeallocateSmall(void* ptr)
{
    ThreadCache* cache = CallingThreadCache();
    if (cache == nullptr || !IsInBitmap(*cache, ptr))
        return false;
    if ((ReadHeader(ptr) & (kCachedBit | kClassBlockBit)) != kClassBlockBit)
        return false;
    return FreeIntoCache(*cache, ptr);
}

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    if (HasThreadCaches() && size <= kLargestCachedSize && align <= kDefaultAlign)
        if (ThreadCache* cache = CallingThreadCache())
            return AllocateFromCache(*cache, size == 0 ? 1 : size);
    return MakeBlock(size, size, align, 0);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    uint64_t header = ReadHeader(ptr);
    if (HasThreadCaches() && (header & kClassBlockBit) != 0)
        if (ThreadCache* cache = CallingThreadCache())
        {
            FreeIntoCache(*cache, ptr);
            return;
        }
    char* raw = RawFromUser(ptr);
    {
        AutoLock lock(m_Mutex);
        UnregisterBlock(ptr);
    }
    LLAlloc::Free(raw);
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    // With caches the bitmap answers without the mutex; a block in the bitmap
    // is ours, live unless its header says it is cached.
    if (HasThreadCaches())
    {
        ThreadCache* cache = CallingThreadCache();
        if (cache != nullptr ? IsInBitmap(*cache, ptr) : IsInBitmap(ptr))
        {
            uint64_t header = ReadHeader(ptr);
            if ((header & kCachedBit) != 0)
                return false;
            if (cache != nullptr && (header & kClassBlockBit) != 0)
                return FreeIntoCache(*cache, ptr);
            Deallocate(ptr);
            return true;
        }
    }
    char* raw;
    {
        AutoLock lock(m_Mutex);
        if (!IsRecorded(ptr) || (ReadHeader(ptr) & kCachedBit) != 0)
            return false;
        raw = RawFromUser(ptr);
        UnregisterBlock(ptr);
    }
    LLAlloc::Free(raw);
    return true;
}

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    bool regionsFull;
    void* user;
    {
        AutoLock lock(m_Mutex);
        size_t oldSize = SizeOf(ReadHeader(ptr));
        size_t oldPadding = ReadPadding(ptr);
        char* oldRaw = static_cast<char*>(ptr) - kHeaderBytes - oldPadding;
        UnregisterBlock(ptr);
        char* raw = static_cast<char*>(LLAlloc::Realloc(oldRaw, RawSize(size, align)));
        if (raw == nullptr)
        {
            RegisterBlock(ptr); // the old block is untouched and still ours
            return nullptr;
        }
        size_t padding = PaddingFor(raw, align);
        if (padding != oldPadding)
            std::memmove(raw + padding + kHeaderBytes, raw + oldPadding + kHeaderBytes,
                         oldSize < size ? oldSize : size);
        user = WriteHeader(raw, size, align, 0);
        regionsFull = !RegisterBlock(user);
    }
    if (regionsFull)
        ReportRegionsFull();
    return user;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    AutoLock lock(m_Mutex);
    return IsRecorded(ptr) && (ReadHeader(ptr) & kCachedBit) == 0;
}

template <class LLAlloc> size_t TavroDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr)
{
    return SizeOf(ReadHeader(ptr));
}

template <class LLAlloc>
template <class Field>
int64_t TavroDefaultAllocator<LLAlloc>::SumOfCaches(Field field) const
{
    int64_t sum = 0; // the caller holds the cache list's mutex
    for (const ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        sum += (cache->*field).load(std::memory_order_acquire);
    return sum;
}

// The threads' shares are read before the shared values, both under the
// cache list's mutex (a thread that ends moves its share into the shared
// values under it): a block a thread freed into its cache was counted in the
// shared values before that free, so a sum read this way never misses a block
// live throughout.
template <class LLAlloc> size_t TavroDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    if (!HasThreadCaches())
        return BaseAllocator::GetAllocatedMemorySize();
    AutoLock lock(CacheListMutex());
    int64_t shares = SumOfCaches(&ThreadCache::used);
    return BaseAllocator::GetAllocatedMemorySize() + size_t(shares);
}

// The shared heap keeps the peak of what it saw; the caches' blocks count
// when the total is read.
template <class LLAlloc> size_t TavroDefaultAllocator<LLAlloc>::GetPeakAllocatedMemorySize() const
{
    size_t peak = BaseAllocator::GetPeakAllocatedMemorySize();
    size_t used = GetAllocatedMemorySize();
    return used > peak ? used : peak;
}

template <class LLAlloc> size_t TavroDefaultAllocator<LLAlloc>::GetBookkeepingMemorySize() const
{
    if (!HasThreadCaches())
        return BaseAllocator::GetBookkeepingMemorySize();
    AutoLock lock(CacheListMutex());
    int64_t shares = SumOfCaches(&ThreadCache::allocations) * int64_t(kBookkeepingPerBlock);
    return BaseAllocator::GetBookkeepingMemorySize() + size_t(shares);
}

template <class LLAlloc> int TavroDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    if (!HasThreadCaches())
        return BaseAllocator::GetNumberOfAllocations();
    AutoLock lock(CacheListMutex());
    int64_t shares = SumOfCaches(&ThreadCache::allocations);
    return BaseAllocator::GetNumberOfAllocations() + int(shares);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ThreadCleanup()
{
    if (!HasThreadCaches())
        return;
    if (ThreadCache* cache = CallingThreadCache())
        FlushCache(*cache);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FrameMaintenance(bool cleanup)
{
    if (cleanup)
        ThreadCleanup();
}

template class TavroDefaultAllocator<LowLevelAllocator>;
