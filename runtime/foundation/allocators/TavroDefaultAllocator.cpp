#include "runtime/foundation/allocators/TavroDefaultAllocator.h"

#include <atomic>
#include <cstring>
#include <new>

#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/logging/Logging.h"

// The block header is one 64-bit word right before the user pointer:
// size * 2 + padded. With padding, the padding bytes hold 0xAA and the 4 bytes
// before the header hold the padding length. Two bits above any size serve the
// thread caches: the block is a class block of a run, and the block is free (in
// a thread cache or back in its run), not live.
namespace
{
constexpr size_t kHeaderBytes = 8;
constexpr size_t kBookkeepingPerBlock = 23;
constexpr uint64_t kClassBlockBit = uint64_t(1) << 62;
constexpr uint64_t kCachedBit = uint64_t(1) << 63;
constexpr uint64_t kSizeBits = ~(kClassBlockBit | kCachedBit);

// Sixteen classes of 16 bytes up to 256, all with the default alignment.
// A full bin keeps half; an empty one is refilled with half.
constexpr uint32_t kBinCapacity = 64;
constexpr uint32_t kRefillCount = kBinCapacity / 2;
constexpr int kDefaultAlign = 16;

// A run: a 64-byte head, then slots of the class one stride apart, each a
// spare word pointing back to the head, the header, then the user bytes (16
// bytes aligned, as the head and the strides are multiples of 16). A run of
// 64 KiB serves 240 (256 bytes) to 2046 (16 bytes) blocks with one trip to
// the system; its slots are carved a refill at a time, so that memory is
// first touched just before it is used and a run taken for a few blocks costs
// address space, not pages. Every run takes the same bytes from the system, so
// that an empty one can serve any class.
constexpr size_t kRunBytes = TavroDefaultAllocator<LowLevelAllocator>::kRunBytes;
constexpr size_t kRunHeadBytes = 64;
constexpr size_t kRunBlockExtra = 16; // the spare word and the header

int SizeClassOf(size_t size)
{
    return int((size + 15) / 16) - 1;
}

size_t ClassSize(int sizeClass)
{
    return size_t(sizeClass + 1) * 16;
}

size_t StrideOf(int sizeClass)
{
    return ClassSize(sizeClass) + kRunBlockExtra;
}

uint32_t BlocksPerRun(int sizeClass)
{
    return uint32_t((kRunBytes - kRunHeadBytes) / StrideOf(sizeClass));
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

// What a block of its own took from the system (class blocks count in runs).
size_t ReservedFor(uint64_t header)
{
    return SizeOf(header) + kBookkeepingPerBlock;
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
    // caches are on, so a leaf once found stays valid). A 64 KiB run spans
    // eight leaves, a thread frees into runs of every class, and runs taken
    // one after another lie one after another: indexed by the granule's low
    // bits, the entries cover 2 MiB of consecutive runs without two sharing
    // an entry (64 entries made the sixteen classes' runs take turns).
    struct RecentLeaf
    {
        uintptr_t key;
        const uint64_t* leaf;
    };
    static constexpr unsigned kRecentLeaves = 256;
    RecentLeaf recentLeaves[kRecentLeaves] = {};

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
    // Cached blocks go back to their runs, and runs left without live blocks
    // (the kept ones with them) to the system; the threads free their caches.
    {
        AutoLock lock(CacheListMutex());
        {
            AutoLock heapLock(m_Mutex);
            for (ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
            {
                for (int c = 0; c < kClassCount; ++c)
                {
                    while (void* user = cache->bins[c])
                    {
                        cache->bins[c] = *static_cast<void**>(user);
                        ReturnToRun(user);
                    }
                    cache->counts[c] = 0;
                }
                cache->owner.store(nullptr, std::memory_order_relaxed);
            }
        }
        ReleaseKeptRuns(0);
        m_Caches = nullptr;
        if (m_CacheSlot >= 0)
            g_UsedCacheSlots &= ~(1u << m_CacheSlot);
    }
    // Blocks still live (and their runs) are not given back; the tables are.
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
    Recorded failure = Recorded::kNo;
    uint64_t* leaf = LeafForRecording(ptr, failure);
    if (leaf == nullptr)
        return failure;
    Indices at = Split(ptr);
    StoreShared(&leaf[at.word], leaf[at.word] | uint64_t(1) << at.bit);
    ++leaf[16];
    return Recorded::kYes;
}

template <class LLAlloc>
uint64_t* TavroDefaultAllocator<LLAlloc>::LeafForRecording(const void* ptr, Recorded& failure)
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
        {
            failure = Recorded::kRegionsFull;
            return nullptr;
        }
        void** top = static_cast<void**>(LLAlloc::CallocChecked(1, kTopTableBytes));
        if (top == nullptr)
            return nullptr;
        StoreShared(&region->highHalf, uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32));
        StoreShared(&region->top, top);
        AddBookkeeping(kTopTableBytes);
    }

    Indices at = Split(ptr);
    void** second = static_cast<void**>(ChildTable(region->top, at.top, 128, kSecondTableBytes));
    void** third = second != nullptr
                       ? static_cast<void**>(ChildTable(second, at.second, 128, kThirdTableBytes))
                       : nullptr;
    return third != nullptr ? static_cast<uint64_t*>(ChildTable(third, at.third, 32, kLeafBytes)) : nullptr;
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
[[gnu::always_inline]] inline bool TavroDefaultAllocator<LLAlloc>::IsInBitmap(ThreadCache& cache,
                                                                              const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if ((address & 15) != 0)
        return false;
    uintptr_t key = address >> 13;
    typename ThreadCache::RecentLeaf& recent = cache.recentLeaves[key % ThreadCache::kRecentLeaves];
    const uint64_t* leaf = recent.key == key ? recent.leaf : nullptr;
    if (leaf == nullptr)
    {
        leaf = FindLeaf(ptr);
        if (leaf == nullptr)
            return false;
        recent = {key, leaf};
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

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::UnlinkRun(ClassRun* run)
{
    if (run->previous != nullptr)
        run->previous->next = run->next;
    else
        m_Runs[run->sizeClass] = run->next;
    if (run->next != nullptr)
        run->next->previous = run->previous;
    run->previous = run->next = nullptr;
    run->listed = false;
}

// Runs live only while caches are on, so their tables stay: bits and counts
// are cleared, nothing is freed. Consecutive blocks share a leaf (8 KiB of
// addresses), so the tables are walked once per leaf, not once per block.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetRun(ClassRun* run, uint32_t count)
{
    char* first = reinterpret_cast<char*>(run) + kRunHeadBytes + kRunBlockExtra;
    size_t stride = StrideOf(run->sizeClass);
    uintptr_t leafKey = ~uintptr_t(0);
    uint64_t* leaf = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* user = first + i * stride;
        uintptr_t key = reinterpret_cast<uintptr_t>(user) >> 13;
        if (key != leafKey)
        {
            leaf = const_cast<uint64_t*>(FindLeaf(user));
            leafKey = key;
        }
        Indices at = Split(user);
        StoreShared(&leaf[at.word], leaf[at.word] & ~(uint64_t(1) << at.bit));
        --leaf[16];
    }
}

// Under m_Mutex. Each slot's words are written before its bit is set: a thread
// that finds the bit reads a finished header. A run whose next slot cannot be
// recorded carves no more.
template <class LLAlloc>
uint32_t TavroDefaultAllocator<LLAlloc>::CarveRun(ClassRun* run, uint32_t wanted, void*& head, void*& tail)
{
    size_t stride = StrideOf(run->sizeClass);
    char* spare = reinterpret_cast<char*>(run) + kRunHeadBytes + run->carved * stride;
    uint64_t header = (uint64_t(ClassSize(run->sizeClass)) * 2) | kClassBlockBit | kCachedBit;
    uintptr_t leafKey = ~uintptr_t(0);
    uint64_t* leaf = nullptr;
    uint32_t count = 0;
    // Slots recorded before the run was last emptied keep their words and
    // bits: they only join the list.
    for (; count < wanted && run->carved < run->recorded; ++count, ++run->carved, spare += stride)
    {
        void* user = spare + kRunBlockExtra;
        *static_cast<void**>(user) = nullptr;
        if (head == nullptr)
            head = user;
        else
            *static_cast<void**>(tail) = user;
        tail = user;
    }
    for (; count < wanted && run->carved < run->blockCount; ++count, ++run->carved, spare += stride)
    {
        void* user = spare + kRunBlockExtra;
        uintptr_t key = reinterpret_cast<uintptr_t>(user) >> 13;
        if (key != leafKey)
        {
            Recorded failure = Recorded::kNo;
            leaf = LeafForRecording(user, failure);
            if (leaf == nullptr)
            {
                run->blockCount = run->carved;
                break;
            }
            leafKey = key;
        }
        std::memcpy(spare, &run, sizeof(run));
        StoreHeader(user, header);
        *static_cast<void**>(user) = nullptr;
        if (head == nullptr)
            head = user;
        else
            *static_cast<void**>(tail) = user;
        tail = user;
        Indices at = Split(user);
        StoreShared(&leaf[at.word], leaf[at.word] | uint64_t(1) << at.bit);
        ++leaf[16];
        run->recorded = run->carved + 1;
    }
    return count;
}

template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::ClassRun* TavroDefaultAllocator<LLAlloc>::MakeRun(int sizeClass)
{
    static_assert(sizeof(ClassRun) <= kRunHeadBytes, "a run's head fits before its first slot");
    void* raw = LLAlloc::Malloc(kRunBytes);
    if (raw == nullptr)
        return nullptr;
    ClassRun* run = new (raw) ClassRun{};
    run->blockCount = BlocksPerRun(sizeClass);
    run->bytes = uint32_t(kRunBytes);
    run->sizeClass = sizeClass;
    return run;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::DropKept(ClassRun* run)
{
    KeptList& kept = m_Kept[run->sizeClass];
    (run->previous != nullptr ? run->previous->next : kept.first) = run->next;
    (run->next != nullptr ? run->next->previous : kept.last) = run->previous;
    run->previous = run->next = nullptr;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::KeepRun(ClassRun* run)
{
    KeptList& kept = m_Kept[run->sizeClass];
    run->previous = nullptr;
    run->next = kept.first;
    if (kept.first != nullptr)
        kept.first->previous = run;
    else
        kept.last = run;
    kept.first = run;
    m_KeptBytes.store(m_KeptBytes.load(std::memory_order_relaxed) + run->bytes, std::memory_order_relaxed);
}

// A run of the class itself is carved again from its first slot, its slots
// still recorded (following its list of free blocks would take a cache miss
// per block); one of another class has its slots unrecorded and is headed for
// the new class.
template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::ClassRun* TavroDefaultAllocator<LLAlloc>::TakeKeptRun(int sizeClass)
{
    int from = sizeClass;
    for (int c = 0; m_Kept[from].first == nullptr; ++c)
    {
        if (c == kClassCount)
            return nullptr;
        from = c;
    }
    ClassRun* run = m_Kept[from].first;
    DropKept(run);
    m_KeptBytes.store(m_KeptBytes.load(std::memory_order_relaxed) - run->bytes, std::memory_order_relaxed);
    if (from != sizeClass)
    {
        ForgetRun(run, run->recorded);
        run->recorded = 0;
        run->blockCount = BlocksPerRun(sizeClass);
        run->sizeClass = sizeClass;
    }
    run->freeHead = run->freeTail = nullptr;
    run->freeCount = 0;
    run->carved = 0;
    return run;
}

// The most recently emptied runs of each class stay longest: they are the
// ones most likely still in the processor's caches.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ReleaseKeptRuns(size_t keep)
{
    ClassRun* released = nullptr;
    {
        AutoLock lock(m_Mutex);
        bool any = true;
        while (any && m_KeptBytes.load(std::memory_order_relaxed) > keep)
        {
            any = false;
            for (int c = 0; c < kClassCount && m_KeptBytes.load(std::memory_order_relaxed) > keep; ++c)
            {
                ClassRun* run = m_Kept[c].last;
                if (run == nullptr)
                    continue;
                DropKept(run);
                any = true;
                ForgetRun(run, run->recorded);
                m_KeptBytes.store(m_KeptBytes.load(std::memory_order_relaxed) - run->bytes,
                                  std::memory_order_relaxed);
                m_RunBytes -= run->bytes;
                RemoveReserved(run->bytes);
                RemoveBookkeeping(kRunHeadBytes);
                run->next = released;
                released = run;
            }
        }
    }
    FreeRuns(released);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ListRun(ClassRun* run)
{
    run->previous = nullptr;
    run->next = m_Runs[run->sizeClass];
    if (run->next != nullptr)
        run->next->previous = run;
    m_Runs[run->sizeClass] = run;
    run->listed = true;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ReturnToRun(void* user)
{
    ClassRun* run;
    std::memcpy(&run, static_cast<char*>(user) - kRunBlockExtra, sizeof(run));
    *static_cast<void**>(user) = run->freeHead;
    if (run->freeHead == nullptr)
        run->freeTail = user;
    run->freeHead = user;
    if (++run->freeCount == run->carved)
    {
        if (run->listed)
            UnlinkRun(run);
        KeepRun(run);
    }
    else if (!run->listed)
    {
        ListRun(run);
    }
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FreeRuns(ClassRun* released)
{
    while (released != nullptr)
    {
        ClassRun* next = released->next;
        LLAlloc::Free(released);
        released = next;
    }
}

// A bin given a whole run's blocks would hand most of them back at its next
// free, so a refill takes no more than it wants.
template <class LLAlloc>
uint32_t TavroDefaultAllocator<LLAlloc>::TakeFreeBlocks(ClassRun* run, uint32_t wanted, void*& head,
                                                        void*& tail)
{
    void* first = run->freeHead;
    void* last = run->freeTail;
    uint32_t taken = run->freeCount;
    if (taken > wanted)
    {
        last = first;
        for (taken = 1; taken < wanted; ++taken)
            last = *static_cast<void**>(last);
    }
    run->freeHead = *static_cast<void**>(last);
    if (run->freeHead == nullptr)
        run->freeTail = nullptr;
    run->freeCount -= taken;
    *static_cast<void**>(last) = nullptr;
    if (head == nullptr)
        head = first;
    else
        *static_cast<void**>(tail) = first;
    tail = last;
    return taken;
}

// Blocks that came home are taken before slots are carved, so that runs empty
// out; a kept run is taken only when the listed ones have neither, and a fresh
// run made only when none is kept.
template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::RefillBin(ThreadCache& cache, int sizeClass)
{
    void* head = nullptr;
    void* tail = nullptr;
    uint32_t count = 0;
    {
        AutoLock lock(m_Mutex);
        while (count < kRefillCount)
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
                    run, count + run->freeCount <= kBinCapacity ? run->freeCount : kRefillCount - count, head,
                    tail);
            if (count < kRefillCount)
                count += CarveRun(run, kRefillCount - count, head, tail);
            if (run->freeCount == 0 && run->carved == run->blockCount)
                UnlinkRun(run);
        }
    }
    if (count == 0)
    {
        ClassRun* run = MakeRun(sizeClass);
        if (run == nullptr)
            return false;
        {
            AutoLock lock(m_Mutex);
            count = CarveRun(run, kRefillCount, head, tail);
            if (count != 0)
            {
                AddReserved(run->bytes);
                AddBookkeeping(kRunHeadBytes);
                m_RunBytes += run->bytes;
                if (run->carved < run->blockCount)
                    ListRun(run);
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
        cache.bins[sizeClass] = *static_cast<void**>(user);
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

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::NotePeakOfCaches()
{
    AutoLock lock(CacheListMutex());
    int64_t shares = SumOfCaches(&ThreadCache::used) + m_EndedUsed.load(std::memory_order_relaxed);
    AutoLock heapLock(m_Mutex);
    int64_t total = int64_t(BaseAllocator::GetAllocatedMemorySize()) + shares;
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
    cache.bins[sizeClass] = *static_cast<void**>(user);
    --cache.counts[sizeClass];
    StoreHeader(user, (uint64_t(size) * 2) | kClassBlockBit);
    cache.Change(cache.used, int64_t(size));
    cache.Change(cache.allocations, 1);
}

// The peak is noted when a bin is refilled (the shared heap's own blocks note
// theirs as they are made).
template <class LLAlloc>
[[gnu::noinline]] void* TavroDefaultAllocator<LLAlloc>::AllocateAfterRefill(ThreadCache& cache, size_t size)
{
    int sizeClass = SizeClassOf(size);
    if (!RefillBin(cache, sizeClass))
        return MakeBlock(size, kDefaultAlign);
    void* user = cache.bins[sizeClass];
    TakeFromBin(cache, sizeClass, user, size);
    NotePeakOfCaches();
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
    if (cache.counts[sizeClass] >= kBinCapacity) [[unlikely]]
        FlushBin(cache, sizeClass, kBinCapacity / 2);
    StoreHeader(ptr, header | kCachedBit);
    *static_cast<void**>(ptr) = cache.bins[sizeClass];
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
    if (recent.key != key || recent.leaf == nullptr) [[unlikely]]
        return TryDeallocateSmallInFull(ptr);
    if (((LoadShared(&recent.leaf[(address >> 9) & 15]) >> ((address >> 4) & 31)) & 1) == 0)
        return false;
    uint64_t header = ReadHeader(ptr);
    if ((header & (kCachedBit | kClassBlockBit)) != kClassBlockBit)
        return false;
    size_t size = SizeOf(header);
    int sizeClass = SizeClassOf(size == 0 ? 1 : size);
    if (cache->counts[sizeClass] >= kBinCapacity) [[unlikely]]
        return TryDeallocateSmallInFull(ptr);
    StoreHeader(ptr, header | kCachedBit);
    *static_cast<void**>(ptr) = cache->bins[sizeClass];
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

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    if (HasThreadCaches() && size <= kLargestCachedSize && align <= kDefaultAlign)
        if (ThreadCache* cache = CallingThreadCache())
            return AllocateFromCache(*cache, size == 0 ? 1 : size);
    return MakeBlock(size, align);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    uint64_t header = ReadHeader(ptr);
    if (HasThreadCaches() && (header & kClassBlockBit) != 0)
    {
        if (ThreadCache* cache = CallingThreadCache())
            FreeIntoCache(*cache, ptr);
        else
            FreeClassBlockWithoutCache(ptr);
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

// A class block lives inside its run, so it moves: a fresh block, the bytes,
// the old one freed.
template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (HasThreadCaches() && (ReadHeader(ptr) & kClassBlockBit) != 0)
    {
        size_t oldSize = SizeOf(ReadHeader(ptr));
        void* fresh = Allocate(size, align);
        if (fresh == nullptr)
            return nullptr;
        std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
        Deallocate(ptr);
        return fresh;
    }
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

namespace
{
// A block made on one thread and freed on another counts on both threads'
// shares; read apart, they may briefly sum below zero.
template <class T> T AtLeastZero(int64_t value)
{
    return value > 0 ? T(value) : T(0);
}
} // namespace

// The threads' shares are read before the shared values, both under the
// cache list's mutex (a thread that ends moves its share under it).
template <class LLAlloc> size_t TavroDefaultAllocator<LLAlloc>::GetAllocatedMemorySize() const
{
    if (!HasThreadCaches())
        return BaseAllocator::GetAllocatedMemorySize();
    AutoLock lock(CacheListMutex());
    int64_t shares = SumOfCaches(&ThreadCache::used) + m_EndedUsed.load(std::memory_order_relaxed);
    return AtLeastZero<size_t>(int64_t(BaseAllocator::GetAllocatedMemorySize()) + shares);
}

// The shared heap keeps the peak of what it saw; the caches' blocks count
// when the total is read and when a bin is refilled.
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
    int64_t shares =
        (SumOfCaches(&ThreadCache::allocations) + m_EndedAllocations.load(std::memory_order_relaxed)) *
        int64_t(kBookkeepingPerBlock);
    return AtLeastZero<size_t>(int64_t(BaseAllocator::GetBookkeepingMemorySize()) + shares);
}

template <class LLAlloc> int TavroDefaultAllocator<LLAlloc>::GetNumberOfAllocations() const
{
    if (!HasThreadCaches())
        return BaseAllocator::GetNumberOfAllocations();
    AutoLock lock(CacheListMutex());
    int64_t shares =
        SumOfCaches(&ThreadCache::allocations) + m_EndedAllocations.load(std::memory_order_relaxed);
    return AtLeastZero<int>(int64_t(BaseAllocator::GetNumberOfAllocations()) + shares);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ThreadCleanup()
{
    if (!HasThreadCaches())
        return;
    if (ThreadCache* cache = CallingThreadCache())
        FlushCache(*cache);
}

// Kept runs beyond the floor, or beyond a quarter of the run bytes in use,
// go back to the system once a frame.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FrameMaintenance(bool cleanup)
{
    if (cleanup)
        ThreadCleanup();
    if (GetKeptRunBytes() <= kKeptRunFloor)
        return;
    size_t inUse;
    {
        AutoLock lock(m_Mutex);
        inUse = m_RunBytes - GetKeptRunBytes();
    }
    ReleaseKeptRuns(inUse / 4 > kKeptRunFloor ? inUse / 4 : kKeptRunFloor);
}

template class TavroDefaultAllocator<LowLevelAllocator>;
