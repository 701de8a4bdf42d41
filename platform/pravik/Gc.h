#pragma once
// Collector glue: every managed allocation goes through these functions so
// that no public header needs the collector's own headers.
//
// What the collector sees: static data of the executable, the stacks and
// registers of attached threads, and memory it allocated itself (except
// pointer-free blocks). It does NOT see memory from malloc or the global
// operator new, nor thread-local storage: an object referenced only from
// there can be collected. Native code keeps managed objects alive through a
// GC handle (GCHandle.h), a managed field or its own stack.
#include <cstddef>
#include <cstdint>

namespace pravik::gc
{

// Initialises the collector once (safe to call repeatedly; the first call
// should come from the main thread).
void EnsureInit();

// Zeroed, scanned memory; collected when unreachable. Never null: exhaustion
// raises System.OutOfMemoryException. Small blocks on an attached thread come
// from that thread's own free lists (inline, without the collector's lock);
// the rest, and a list's refill, from AllocSlow.
void* Alloc(size_t size);
// The same for an object of a fixed size that nothing points past the end of
// (an instance of a class, never an array or a string, whose elements a loop
// may walk to one past the last): it fills its block exactly, without the
// byte the collector adds so that such a pointer still keeps a block alive.
// Such blocks come from a kind of their own that the collector scans to the
// last word: its ordinary blocks leave the last word out, which only the
// added byte can occupy, and a reference in an exact block's last field
// would go unseen.
void* AllocExact(size_t size);
// The refill of `granules`' list in `lists` (ordinary blocks, or exact ones
// from kExactLists on), or a block too large for any list.
void* AllocSlow(size_t size, size_t granules, size_t lists);
// Zeroed memory that is never scanned (strings, arrays of primitives).
void* AllocPointerFree(size_t size);
// Scanned memory that is never collected; released with Free.
void* AllocUncollectable(size_t size);
void Free(void* p);

// Runs `finalizer(object)` once the object is unreachable. Objects reachable
// from it only through itself are handled; longer cycles never finalize.
void RegisterFinalizer(void* object, void (*finalizer)(void* object));
// GC.SuppressFinalize: the object's finaliser no longer runs.
void SuppressFinalize(void* object);

// The calling thread's free lists of small blocks: made when the thread
// attaches to the runtime, given back when it detaches (blocks still waiting in
// them become garbage).
void AttachThreadCache();
void DetachThreadCache();

// ---- the small-block fast path (Gc.cpp owns the lists) -------------------------
// Sizes of 16-byte granules, 1 to 24, have a free list each, once for
// ordinary blocks and once, from kExactLists on, for exact ones; a head holds
// the first block, linked through its first word, or a value of at most
// kFreeListCount + 1 when the list is empty.
constexpr size_t kGranuleBytes = 16;
constexpr size_t kFreeListCount = 25;
constexpr size_t kExactLists = kFreeListCount;
// The calling thread's list heads, null before it attaches.
extern thread_local constinit void** t_freeListHeads;
// The byte the collector adds to every request (a pointer just past the end
// still keeps a block alive): 1, or 0 when interior pointers are not honoured.
extern size_t g_extraBytes;

// For tests: how many of the collector's lists wait beside the calling
// thread's list of `granules` in `lists` (a refill takes several at once).
size_t WaitingListCount(size_t granules, size_t lists);

inline void* AllocGranules(size_t size, size_t granules, size_t lists)
{
    void** heads = t_freeListHeads;
    if (heads != nullptr && granules < kFreeListCount)
    {
        heads += lists;
        void* block = heads[granules];
        if (reinterpret_cast<uintptr_t>(block) > kFreeListCount + 1)
        {
            // The list keeps the rest reachable before the block leaves it; the
            // block's link word is its only non-zero word.
            __atomic_store_n(&heads[granules], *static_cast<void**>(block), __ATOMIC_RELAXED);
            *static_cast<void**>(block) = nullptr;
            return block;
        }
    }
    return AllocSlow(size, granules, lists);
}

inline void* Alloc(size_t size)
{
    return AllocGranules(size, (size + g_extraBytes + kGranuleBytes - 1) / kGranuleBytes, 0);
}

inline void* AllocExact(size_t size)
{
    return AllocGranules(size, (size + kGranuleBytes - 1) / kGranuleBytes, kExactLists);
}

void Collect();
size_t HeapSize();

} // namespace pravik::gc
