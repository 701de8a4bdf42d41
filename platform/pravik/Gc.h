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

namespace pravik::gc
{

// Initialises the collector once (safe to call repeatedly; the first call
// should come from the main thread).
void EnsureInit();

// Zeroed, scanned memory; collected when unreachable. Never null: exhaustion
// raises System.OutOfMemoryException.
void* Alloc(size_t size);
// Zeroed memory that is never scanned (strings, arrays of primitives).
void* AllocPointerFree(size_t size);
// Scanned memory that is never collected; released with Free.
void* AllocUncollectable(size_t size);
void Free(void* p);

// Runs `finalizer(object)` once the object is unreachable. Objects reachable
// from it only through itself are handled; longer cycles never finalize.
void RegisterFinalizer(void* object, void (*finalizer)(void* object));

void Collect();
size_t HeapSize();

} // namespace pravik::gc
