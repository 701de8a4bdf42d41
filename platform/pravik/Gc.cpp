#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/pravik/Gc.h"
#include "platform/pravik/Throw.h"
#include "platform/pravik/UnclearedArray.h"

namespace pravik::gc
{

namespace
{
std::once_flag g_initOnce;
std::atomic<bool> g_ready{false};

// A small heap is collected every few thousand allocations, and every
// collection scans all static data; starting larger keeps the collector
// out of the frame loop (the environment's GC_INITIAL_HEAP_SIZE still wins).
constexpr size_t kInitialHeap = 32u << 20;

// A thread's free lists of small scanned blocks, one per size in granules,
// refilled a whole list at a time by the collector (its many-object
// allocation, under its lock once per list). The heads live in uncollectable
// memory, which the collector scans: the blocks waiting in a list are linked
// through their first word and so stay reachable; nothing reclaims them under
// the thread. Pointer-free blocks keep the collector's own path, because their
// links would not be traced. The inline pop in Gc.h skips the macro's
// notification of a changed list, which only the collector's manual
// incremental mode needs; the runtime never turns that mode on.
static_assert(kFreeListCount == GC_TINY_FREELISTS && kGranuleBytes == GC_GRANULE_BYTES);

// The kind of exact blocks: scanned over their whole size.
int g_exactKind = GC_I_NORMAL;
// The collector starts a marking thread for every processor the machine has
// online, whether or not the process may run on it: limited to two of
// fifteen, fourteen markers took turns on two processors, and switching
// between them cost more than the marking they shared. As many markers as
// the processors the process may use (GC_MARKERS or GC_NPROCS in the
// environment still decide when set).
void SizeMarkersToUsableProcessors()
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
        return;
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof(usable), &usable) != 0)
        return;
    const int count = CPU_COUNT(&usable);
    if (count > 0)
        GC_set_markers_count(static_cast<unsigned>(count));
}
} // namespace

thread_local constinit void** t_freeListHeads = nullptr;
size_t g_extraBytes = 1;

void EnsureInit()
{
    if (g_ready.load(std::memory_order_acquire))
        return;
    std::call_once(g_initOnce,
                   []
                   {
                       SizeMarkersToUsableProcessors();
                       GC_INIT();
                       GC_allow_register_threads();
                       g_extraBytes = GC_get_all_interior_pointers() ? 1 : 0;
                       if (g_extraBytes != 0)
                       {
                           g_exactKind = static_cast<int>(GC_new_kind(GC_new_free_list(), GC_DS_LENGTH,
                                                                      /* add size */ 1, /* clear */ 1));
                       }
                       if (!std::getenv("GC_INITIAL_HEAP_SIZE") && GC_get_heap_size() < kInitialHeap)
                       {
                           GC_expand_hp(kInitialHeap - GC_get_heap_size());
                       }
                       g_ready.store(true, std::memory_order_release);
                   });
}

namespace
{
// An empty list is refilled with several of the collector's lists at once,
// each the free blocks of one of its pages: the one taken last becomes the
// list, the others wait beside the heads, and each next refill takes the one
// taken before. A fresh heap hands pages out upwards, each page's blocks
// listed from the top down, so that objects of one size made in a row (a
// prefab's instances, one after another) run down through memory across
// pages: a walk over them in that order reads one steady stream, which the
// processor's prefetchers follow, instead of jumping to another page every
// few objects. The waiting lists lie in the heads' uncollectable block, so
// the collector sees their blocks as it sees the lists'; a refill from them
// asks the collector nothing.
constexpr size_t kListsPerRefill = 8;
constexpr size_t kListCount = kExactLists + GC_TINY_FREELISTS;
constexpr size_t kWaitingPerList = kListsPerRefill - 1;

void** WaitingLists(void** heads, size_t list)
{
    return heads + kListCount + list * kWaitingPerList;
}

// A list for heads[list], from those waiting or else from the collector;
// null when the collector has none.
void* NextList(void** heads, size_t list, size_t granules, int kind)
{
    void** waiting = WaitingLists(heads, list);
    for (size_t k = kWaitingPerList; k-- > 0;)
        if (void* taken = waiting[k])
        {
            waiting[k] = nullptr;
            return taken;
        }
    // Each list is held by a local or a slot while the next is asked for:
    // the collector sees both.
    void* taken[kListsPerRefill] = {};
    size_t count = 0;
    const size_t bytes = granules == 0 ? GC_GRANULE_BYTES : granules * GC_GRANULE_BYTES;
    for (; count < kListsPerRefill; ++count)
    {
        GC_generic_malloc_many(bytes, kind, &taken[count]);
        if (taken[count] == nullptr)
            break;
    }
    if (count == 0)
        return nullptr;
    for (size_t k = 0; k + 1 < count; ++k)
        waiting[k] = taken[k];
    return taken[count - 1];
}
} // namespace

size_t WaitingListCount(size_t granules, size_t lists)
{
    void** heads = t_freeListHeads;
    if (heads == nullptr || granules >= GC_TINY_FREELISTS)
        return 0;
    void** waiting = WaitingLists(heads, lists + granules);
    size_t count = 0;
    for (size_t k = 0; k < kWaitingPerList; ++k)
        count += waiting[k] != nullptr ? 1 : 0;
    return count;
}

void* AllocSlow(size_t size, size_t granules, size_t lists)
{
    const int kind = lists == kExactLists ? g_exactKind : GC_I_NORMAL;
    if (void** heads = t_freeListHeads)
    {
        if (granules < GC_TINY_FREELISTS)
        {
            void** slot = heads + lists + granules;
            if (reinterpret_cast<uintptr_t>(*slot) <= kFreeListCount + 1)
                *slot = NextList(heads, lists + granules, granules, kind);
            void* p;
            GC_FAST_MALLOC_GRANS(p, granules, heads + lists, 0, kind, nullptr, *(void**)p = nullptr);
            if (!p)
                ThrowOutOfMemory();
            return p;
        }
    }
    EnsureInit();
    // The collector's own path adds its byte to the size, so any block of
    // either kind holds an exact object with room to spare.
    void* p = lists == kExactLists ? GC_malloc_kind(size, g_exactKind) : GC_MALLOC(size);
    if (!p)
        ThrowOutOfMemory();
    return p;
}

void AttachThreadCache()
{
    if (t_freeListHeads)
        return;
    EnsureInit();
    t_freeListHeads =
        static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(sizeof(void*) * kListCount * kListsPerRefill));
}

void DetachThreadCache()
{
    void** heads = t_freeListHeads;
    t_freeListHeads = nullptr;
    if (heads)
        GC_FREE(heads);
}

namespace
{
thread_local size_t t_PointerFreeClear = SIZE_MAX; // bytes a pointer-free block has cleared
} // namespace

ScopedPartialClear::ScopedPartialClear(size_t bytes) : m_Previous(t_PointerFreeClear)
{
    t_PointerFreeClear = bytes;
}

ScopedPartialClear::~ScopedPartialClear()
{
    t_PointerFreeClear = m_Previous;
}

void* AllocPointerFree(size_t size)
{
    EnsureInit();
    void* p = GC_MALLOC_ATOMIC(size);
    if (!p)
        ThrowOutOfMemory();
    std::memset(p, 0, size < t_PointerFreeClear ? size : t_PointerFreeClear);
    return p;
}

void* AllocUncollectable(size_t size)
{
    EnsureInit();
    void* p = GC_MALLOC_UNCOLLECTABLE(size);
    if (!p)
        ThrowOutOfMemory();
    return p;
}

void Free(void* p)
{
    if (p)
        GC_FREE(p);
}

namespace
{
void CallFinalizer(void* object, void* data)
{
    reinterpret_cast<void (*)(void*)>(data)(object);
}
} // namespace

// Unordered, as the managed runtime's finalisers are: objects that reach
// each other (a style and the wrappers of its slots) are finalised all the
// same, in no set order; what they reach stays allocated until they ran.
void RegisterFinalizer(void* object, void (*finalizer)(void* object))
{
    GC_register_finalizer_no_order(object, &CallFinalizer, reinterpret_cast<void*>(finalizer), nullptr,
                                   nullptr);
}

void SuppressFinalize(void* object)
{
    if (object != nullptr)
        GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

void Collect()
{
    EnsureInit();
    GC_gcollect();
    GC_invoke_finalizers();
}

size_t HeapSize()
{
    return GC_get_heap_size();
}

} // namespace pravik::gc
