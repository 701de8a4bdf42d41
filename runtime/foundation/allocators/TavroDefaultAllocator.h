#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/threads/Mutex.h"

// The default heap: every block comes from the low-level allocator with an
// 8-byte header in front of the user pointer, and every live user pointer is
// recorded in a page table of bits (one bit per 16 bytes) so that Contains is
// exact for any pointer, foreign or not. One mutex guards the shared heap.
//
// The memory manager's heaps also keep, for each thread, free blocks of 64
// size classes (16-byte steps up to 1 KiB) in front of the shared heap. Blocks of
// a class are carved from runs of 64 KiB taken from the system at once, half a
// bin at a refill (32 blocks of the classes up to 256 bytes, 4 KiB of the larger
// ones), so that a thread making many blocks without freeing any pops them
// from its cache and takes the mutex once per refill, and blocks of one class
// made one after another lie one after another. A carved block stays
// recorded in the page table until its run is released; its header marks it cached
// while it is free (in a thread's cache or back in its run), so ownership
// answers stay exact. A thread's cache gives blocks back to their runs in
// batches, at thread exit and at shutdown. A run whose last block comes home
// is kept, empty, for the next refill of its class (its slots stay carved and
// recorded, all marked cached) or of any other class (then carved anew), so
// that a heap that frees many objects and makes as many again reuses its runs
// instead of taking fresh pages from the system. Kept runs count as reserved,
// not as allocated. Between two frame maintenances the kept runs never exceed
// what the heap held at its busiest (a run is made only when none is kept); at
// each frame maintenance the heap keeps at most the larger of kKeptRunFloor and
// a quarter of the run bytes in use, and gives the rest back; at shutdown, all
// of them. The caches' statistics are kept per thread and summed when read.
// With caches on, tables are never freed while the heap lives, so that a free
// may walk them without the mutex.
template <class LLAlloc> class TavroDefaultAllocator final : public BaseAllocator
{
public:
    explicit TavroDefaultAllocator(const char* name);
    ~TavroDefaultAllocator() override;

    // Turns the per-thread caches on (before any block is made); at most eight
    // heaps of the process have them at a time, the others go without.
    void EnableThreadCaches();

    // The thread-cache path alone, for the memory manager's small requests
    // (1 to kLargestCachedSize bytes, alignment 16 at most): null, or false,
    // when the cache cannot serve and the full operation must.
    void* AllocateSmall(size_t size);
    bool TryDeallocateSmall(void* ptr);
    static constexpr size_t kLargestCachedSize = 1024;
    static constexpr int kClassCount = 64;
    // What one run takes from the system, and the kept runs' bytes a frame
    // maintenance leaves however little is in use.
    static constexpr size_t kRunBytes = 65536;
    static constexpr size_t kKeptRunFloor = 32 * kRunBytes;

    // The bytes of the empty runs kept for reuse (part of the reserved bytes).
    size_t GetKeptRunBytes() const { return m_KeptBytes.load(std::memory_order_relaxed); }

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookkeepingMemorySize() const override;
    int GetNumberOfAllocations() const override;
    // Gives the calling thread's cached blocks back to the shared heap.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // Tables of the page table: top (bits 25-31), second (18-24), third (13-17)
    // and leaf (bitmap over bits 4-12, 8 KiB per leaf).
    // The sanitizers' heaps give every size class a span of its own (16 GiB
    // under ThreadSanitizer, 64 GiB under AddressSanitizer), more distinct high
    // halves than the system heap ever uses.
#if defined(__SANITIZE_THREAD__) || defined(TAVRO_SANITIZER_HEAP)
    static constexpr int kRegionCount = 128;
#else
    static constexpr int kRegionCount = 5;
#endif
    static constexpr size_t kTopTableBytes = 129 * 8;
    static constexpr size_t kSecondTableBytes = 129 * 8;
    static constexpr size_t kThirdTableBytes = 33 * 8;
    static constexpr size_t kLeafBytes = 17 * 8;

    struct ThreadCache;

private:
    // The head of a run of blocks of one size class; each block's spare word
    // (the 8 bytes before its header) points back here. Fields under m_Mutex.
    struct ClassRun
    {
        ClassRun* previous; // in the class's list of runs with free blocks
        ClassRun* next;
        void* freeHead; // blocks back home, linked through their first word
        void* freeTail;
        uint32_t freeCount;
        uint32_t carved;   // slots handed out so far, from the first
        uint32_t recorded; // slots with their words written and their bit set, from the first
        uint32_t blockCount;
        uint32_t bytes; // taken from the system, this head included
        int32_t sizeClass;
        bool listed;
    };

    struct Region
    {
        uint32_t highHalf;
        void** top;
    };
    enum class Recorded
    {
        kYes,
        kNo,
        kRegionsFull,
    };

    Recorded RecordPointer(const void* ptr);
    // The leaf that records ptr, its tables made when missing; null, with
    // failure set, when they cannot be.
    uint64_t* LeafForRecording(const void* ptr, Recorded& failure);
    void ForgetPointer(const void* ptr);
    bool IsRecorded(const void* ptr) const;
    bool IsInBitmap(const void* ptr) const;
    bool IsInBitmap(ThreadCache& cache, const void* ptr) const;
    const uint64_t* FindLeaf(const void* ptr) const;
    // The index of the region of ptr's high half, or -1.
    int FindRegion(const void* ptr) const;
    void** FindTop(const void* ptr) const;
    // The table at index of table (entries long), made when missing; null
    // when it cannot be made.
    void* ChildTable(void** table, unsigned index, int entries, size_t bytes);
    // Frees the table at index of table; true when table is left empty.
    bool DropChildTable(void** table, unsigned index, int entries, size_t bytes);
    // With thread caches the tables below a region's top stay until the heap
    // goes: they are cut from zeroed slabs of the system heap rather than
    // taken one by one. A heap whose blocks keep landing at fresh addresses
    // (the sanitizers' heaps hold freed blocks back for a long while) would
    // otherwise ask the system for a table on nearly every step of its work
    // and keep it, which a leak check takes for memory that is never given
    // back. Null when the system has none.
    void* CutTable(size_t bytes);
    bool IsCutTable(const void* table) const;
    // A block's statistics follow from its header.
    bool RegisterBlock(void* user);
    void UnregisterBlock(void* user);
    // Drops user from the list of unrecorded blocks or from the page table.
    void ForgetBlock(const void* user);
    // A block of its own of size bytes, recorded; null when the system has none.
    void* MakeBlock(size_t size, int align);
    void ReportRegionsFull();

    // Clears the bits of the first count blocks of run.
    void ForgetRun(ClassRun* run, uint32_t count);
    // Writes and records up to wanted more slots of run as cached blocks (in a
    // class up to 256 bytes, up to the next slot that starts a line), appended
    // to the list head..tail; answers how many.
    uint32_t CarveRun(ClassRun* run, uint32_t wanted, void*& head, void*& tail);
    // Moves up to wanted (at least one) of run's free blocks to the end of the
    // list head..tail; answers how many.
    uint32_t TakeFreeBlocks(ClassRun* run, uint32_t wanted, void*& head, void*& tail);
    void ListRun(ClassRun* run);
    void UnlinkRun(ClassRun* run);
    // A fresh run of the class, nothing carved; null when the system has none.
    ClassRun* MakeRun(int sizeClass);
    // Under m_Mutex: an emptied run joins the kept ones of its class.
    void KeepRun(ClassRun* run);
    void DropKept(ClassRun* run);
    // Under m_Mutex: a kept run for the class, its own or another class's
    // carved anew; null when none is kept.
    ClassRun* TakeKeptRun(int sizeClass);
    // Gives back kept runs until at most keep bytes of them are left.
    void ReleaseKeptRuns(size_t keep);
    // Fills the empty bin of the class from runs with free blocks, or from a
    // fresh run, and notes the peak with taking more bytes in use; false when
    // the system has no memory for one.
    bool RefillBin(ThreadCache& cache, int sizeClass, size_t taking);
    // Under m_Mutex: user (cached) goes back to its run; a run whose blocks are
    // all home is kept.
    void ReturnToRun(void* user);
    static void FreeRuns(ClassRun* released);
    // A class block freed on a thread without a cache.
    void FreeClassBlockWithoutCache(void* user);
    // Under m_Mutex: raises the peak to the sum of every thread's share, the
    // shared values and taking.
    void NotePeakOfCachesLocked(int64_t taking);

    ThreadCache* CallingThreadCache();
    // The calling thread's cache when it has one already, or null.
    ThreadCache* CallingThreadCacheIfMade();
    void* AllocateSmallInFull(size_t size);
    bool TryDeallocateSmallInFull(void* ptr);
    ThreadCache* MakeThreadCache();
    void* AllocateFromCache(ThreadCache& cache, size_t size);
    void* AllocateAfterRefill(ThreadCache& cache, size_t size);
    void TakeFromBin(ThreadCache& cache, int sizeClass, void* user, size_t size);
    bool FreeIntoCache(ThreadCache& cache, void* ptr);
    // The same with ptr's header already read.
    bool FreeIntoCache(ThreadCache& cache, void* ptr, uint64_t header);
    // Gives blocks of one size class back, keeping keep of them.
    void FlushBin(ThreadCache& cache, int sizeClass, uint32_t keep);
    void FlushCache(ThreadCache& cache);
    static void FlushAndDetach(void* heap, void* cache);
    template <class Field> int64_t SumOfCaches(Field field) const;

    Region m_Regions[kRegionCount] = {};
    // The slabs the tables are cut from (each starts with the link to the one
    // before, then its size), and what is left of the newest; under m_Mutex.
    void* m_TableSlabs = nullptr;
    char* m_TableSlabFree = nullptr;
    size_t m_TableSlabLeft = 0;
    // Blocks whose address needed a sixth region: kept in a plain list so that
    // they are still owned and freed correctly.
    void** m_Unrecorded = nullptr;
    size_t m_UnrecordedCount = 0;
    size_t m_UnrecordedCapacity = 0;
    bool HasThreadCaches() const
    {
        return m_CacheSlot >= 0;
    }

    int m_CacheSlot = -1;               // the process-wide slot of this heap's caches; -1: none
    ThreadCache* m_Caches = nullptr;    // every thread's cache of this heap
    ClassRun* m_Runs[kClassCount] = {}; // runs with free blocks, by class, under m_Mutex
    // Empty runs by the class they were carved for, the last emptied first;
    // and the bytes of every run. Under m_Mutex (the kept bytes are read
    // without it).
    struct KeptList
    {
        ClassRun* first;
        ClassRun* last;
    };
    KeptList m_Kept[kClassCount] = {};
    std::atomic<size_t> m_KeptBytes{0};
    size_t m_RunBytes = 0;
    // The shares of threads that ended, and of class blocks freed without a
    // cache: signed, as a block made on one thread may be freed on another.
    std::atomic<int64_t> m_EndedUsed{0};
    std::atomic<int64_t> m_EndedAllocations{0};
    Mutex m_Mutex;
};
