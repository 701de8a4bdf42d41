#pragma once

#include <cstddef>

// A two-level segregated-fit heap over one caller-supplied block of memory.
// Allocation and free are O(1): the first level splits sizes by powers of two,
// the second level splits each power of two into 32 equal classes, and two
// bitmaps find the smallest non-empty class that fits without a search.
//
// Every block carries a 16-byte header in front of its user pointer, so user
// pointers are 16-byte aligned and block sizes are multiples of 16. Nothing here
// is thread-safe; the owner locks.
struct TlsfHeap;

// Builds a heap whose bookkeeping lives at the front of memory. Returns null
// when the block is too small or too large (at most 4 GiB) to hold a heap.
TlsfHeap* TlsfCreate(void* memory, size_t bytes);
// Nothing is released: the memory belongs to the caller.
void TlsfDestroy(TlsfHeap* heap);

// Bytes TlsfCreate needs beyond the usable space.
size_t TlsfOverhead();

// Null when no free block fits. align is a power of two; below 16 means 16.
void* TlsfAllocateAligned(TlsfHeap* heap, size_t align, size_t size);
void TlsfFree(TlsfHeap* heap, void* ptr);
// Grows or shrinks in place when the neighbouring space allows, else moves.
// Null ptr allocates; size 0 frees and gives null. On failure the old block
// stays valid and null is returned.
void* TlsfReallocateAligned(TlsfHeap* heap, void* ptr, size_t align, size_t size);

// Usable bytes of a live block (at least the size it was asked for).
size_t TlsfBlockSize(const void* ptr);

// Walks every free list and every physical block; false when any link, size or
// flag disagrees with another.
bool TlsfCheck(const TlsfHeap* heap);
// Calls visit for every physical block in address order.
using TlsfWalker = void (*)(void* ptr, size_t size, bool used, void* user);
void TlsfWalk(const TlsfHeap* heap, TlsfWalker visit, void* user);
