#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/pravik/Gc.h"
#include "platform/pravik/Throw.h"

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
} // namespace

void EnsureInit()
{
    if (g_ready.load(std::memory_order_acquire))
        return;
    std::call_once(g_initOnce,
                   []
                   {
                       GC_INIT();
                       GC_allow_register_threads();
                       if (!std::getenv("GC_INITIAL_HEAP_SIZE") && GC_get_heap_size() < kInitialHeap)
                       {
                           GC_expand_hp(kInitialHeap - GC_get_heap_size());
                       }
                       g_ready.store(true, std::memory_order_release);
                   });
}

void* Alloc(size_t size)
{
    EnsureInit();
    void* p = GC_MALLOC(size);
    if (!p)
        ThrowOutOfMemory();
    return p;
}

void* AllocPointerFree(size_t size)
{
    EnsureInit();
    void* p = GC_MALLOC_ATOMIC(size);
    if (!p)
        ThrowOutOfMemory();
    std::memset(p, 0, size);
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

void RegisterFinalizer(void* object, void (*finalizer)(void* object))
{
    GC_register_finalizer_ignore_self(object, &CallFinalizer, reinterpret_cast<void*>(finalizer), nullptr,
                                      nullptr);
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
