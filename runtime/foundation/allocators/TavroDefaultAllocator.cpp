#include "runtime/foundation/allocators/TavroDefaultAllocator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <numeric>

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

// Classes of 16 bytes up to 1 KiB, all with the default alignment: the
// engine's objects (components, meshes and their payloads, most of them
// between 256 bytes and 1 KiB) then come from runs like the small blocks,
// those of one size made one after another lying one after another, so that
// a walk over objects made in a row reads memory at one stride, which the
// processor's prefetchers follow, instead of hopping through the system heap.
// A full bin keeps half; an empty one is refilled with half. A bin of the
// smallest classes holds 64 blocks; one of the larger classes holds 8 KiB,
// so that what a thread keeps cached stays small beside what it uses.
constexpr uint32_t kSmallBinCapacity = 64;
constexpr size_t kLargeBinBytes = 8192;
constexpr int kDefaultAlign = 16;

// A run: a 64-byte head, then slots of the class one stride apart, each a
// spare word pointing back to the head, the header, then the user bytes. In
// the classes up to 256 bytes the user bytes are 16 bytes aligned (the head and
// the strides are multiples of 16); in the larger ones (an engine object each,
// whose first line its every use reads) they start a cache line and the
// stride is a whole number of lines, so that no object's first bytes straddle
// two lines, and requests aligned to 32 or 64 bytes (an object with a member
// on a line of its own, a vertex block) come from the runs too. In the
// classes up to 256 bytes the first slot starts a line, and a refill carves up
// to a slot that starts one: the slots one refill hands a thread share no line
// with those of the refill before or after it, which another thread may take,
// so that threads using their own blocks never write to one line. A run of
// 64 KiB serves 60 (1 KiB) to 2044 (16 bytes) blocks with one trip to
// the system; its slots are carved a refill at a time, so that memory is
// first touched just before it is used and a run taken for a few blocks costs
// address space, not pages. Every run takes the same bytes from the system, so
// that an empty one can serve any class.
constexpr size_t kRunBytes = TavroDefaultAllocator<LowLevelAllocator>::kRunBytes;
constexpr size_t kRunHeadBytes = 64;
constexpr size_t kRunBlockExtra = 16; // the spare word and the header
constexpr size_t kLineBytes = 64;
constexpr size_t kLargestUnalignedClassSize = 256;
// The alignment the line classes give, and the least size that lands in one.
constexpr int kLineClassAlign = int(kLineBytes);
constexpr size_t kSmallestLineClassSize = kLargestUnalignedClassSize + 1;

int SizeClassOf(size_t size)
{
    return int((size + 15) / 16) - 1;
}

size_t ClassSize(int sizeClass)
{
    return size_t(sizeClass + 1) * 16;
}

bool IsLineClass(int sizeClass)
{
    return ClassSize(sizeClass) > kLargestUnalignedClassSize;
}

constexpr uint32_t BinCapacityOf(size_t classSize)
{
    return classSize * kSmallBinCapacity <= kLargeBinBytes * 2 ? kSmallBinCapacity
                                                               : uint32_t(kLargeBinBytes / classSize);
}

// By class, so that the bins' hot paths read one byte of a constant table.
constexpr auto kBinCapacities = []
{
    std::array<uint8_t, TavroDefaultAllocator<LowLevelAllocator>::kClassCount> capacities{};
    for (size_t c = 0; c < capacities.size(); ++c)
        capacities[c] = uint8_t(BinCapacityOf((c + 1) * 16));
    return capacities;
}();
static_assert(kBinCapacities[15] == 64 && kBinCapacities.back() >= 8);

uint32_t BinCapacity(int sizeClass)
{
    return kBinCapacities[size_t(sizeClass)];
}

uint32_t RefillCount(int sizeClass)
{
    return BinCapacity(sizeClass) / 2;
}

size_t StrideOf(int sizeClass)
{
    const size_t packed = ClassSize(sizeClass) + kRunBlockExtra;
    return IsLineClass(sizeClass) ? (packed + kLineBytes - 1) / kLineBytes * kLineBytes : packed;
}

// From a run's head to its first user bytes: in a line class, the first line
// boundary that leaves room for the head and the slot's two words; in the
// others, the first slot's spare word starts the first line after the head (a
// run is only 16 bytes aligned).
size_t FirstUserOffset(const void* run, int sizeClass)
{
    const size_t least = kRunHeadBytes + kRunBlockExtra;
    const uintptr_t at = reinterpret_cast<uintptr_t>(run) + (IsLineClass(sizeClass) ? least : kRunHeadBytes);
    return least + ((kLineBytes - at % kLineBytes) % kLineBytes);
}

char* SlotUser(void* run, int sizeClass, uint32_t index)
{
    return static_cast<char*>(run) + FirstUserOffset(run, sizeClass) + size_t(index) * StrideOf(sizeClass);
}

uint32_t BlocksPerRun(const void* run, int sizeClass)
{
    const size_t first = FirstUserOffset(run, sizeClass);
    if (!IsLineClass(sizeClass))
        return uint32_t((kRunBytes - (first - kRunBlockExtra)) / StrideOf(sizeClass));
    // The last slot's user bytes end inside the run.
    return uint32_t((kRunBytes - first - ClassSize(sizeClass)) / StrideOf(sizeClass) + 1);
}

// How many slots a carve of wanted more takes in a class up to 256 bytes: up
// to the next slot that starts a line (or the run's end), at most three more.
uint32_t CarveToLine(int sizeClass, uint32_t carved, uint32_t wanted, uint32_t blockCount)
{
    const uint32_t period = uint32_t(kLineBytes / std::gcd(StrideOf(sizeClass), kLineBytes));
    uint32_t end = (carved + wanted + period - 1) / period * period;
    if (end > blockCount)
        end = blockCount;
    return end > carved ? end - carved : 0;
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

// A free block's first word links it to the next in its bin or its run's
// list. Lock-free lists read the link of a node another thread may just have
// taken and freed (and discard what they read), so the word is accessed
// atomically too.
void* LinkOf(const void* block)
{
    return __atomic_load_n(static_cast<void* const*>(block), __ATOMIC_RELAXED);
}

void SetLink(void* block, void* next)
{
    __atomic_store_n(static_cast<void**>(block), next, __ATOMIC_RELAXED);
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

// Guards every heap's list of caches and the slots. Never destroyed: a
// thread that ends while the static destructors run (a worker joined by one
// of them) still flushes its caches under it.
Mutex& CacheListMutex()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex;
    return *mutex;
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
    // An unused entry's key is one no address gives (its top bits are never
    // all set after the shift), so that a match alone means a leaf is there.
    static constexpr uintptr_t kNoLeafKey = ~uintptr_t(0);
    RecentLeaf recentLeaves[kRecentLeaves];

    ThreadCache()
    {
        for (RecentLeaf& recent : recentLeaves)
            recent = {kNoLeafKey, nullptr};
    }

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
                        cache->bins[c] = LinkOf(user);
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
                    if (!IsCutTable(third[k]))
                        LLAlloc::Free(third[k]);
                if (!IsCutTable(third))
                    LLAlloc::Free(third);
            }
            if (!IsCutTable(second))
                LLAlloc::Free(second);
        }
        LLAlloc::Free(region.top);
        region.top = nullptr;
    }
    while (m_TableSlabs != nullptr)
    {
        void* before = reinterpret_cast<void*>(static_cast<size_t*>(m_TableSlabs)[0]);
        LLAlloc::Free(m_TableSlabs);
        m_TableSlabs = before;
    }
    LLAlloc::Free(m_Unrecorded);
}

// The members by concern, each in a file of its own.
#include "runtime/foundation/allocators/TavroDefaultAllocatorPointerMap.inl"
#include "runtime/foundation/allocators/TavroDefaultAllocatorRuns.inl"
#include "runtime/foundation/allocators/TavroDefaultAllocatorThreadCaches.inl"

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    if (HasThreadCaches() && size <= kLargestCachedSize && align <= kLineClassAlign)
        if (ThreadCache* cache = CallingThreadCache())
        {
            if (align <= kDefaultAlign)
                return AllocateFromCache(*cache, size == 0 ? 1 : size);
            // A line class's blocks start a line; the header keeps the size
            // the class is found by, so a small aligned block counts as the
            // smallest line class's.
            return AllocateFromCache(*cache, size < kSmallestLineClassSize ? kSmallestLineClassSize : size);
        }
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
    int64_t sum = 0; // the caller holds the cache list's mutex or the heap's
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
