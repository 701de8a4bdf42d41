// Handle table: fixed-size chunks of slots that never move (weak slots are
// registered with the collector by address). A handle is
// (slot index + 1) << 8 | generation << 2 | kind, so a freed handle whose
// slot was reused reads as null.
#define GC_THREADS 1
// Both macros must come before gc.h, which reads them. This one keeps the header from renaming
// thread calls such as pthread_create to the collector's wrappers.
#define GC_NO_THREAD_REDIRECTS 1
#include "platform/pravik/GCHandle.h"

#include <gc/gc.h>

#include <mutex>

#include "platform/pravik/Gc.h"
#include "platform/pravik/Throw.h"

namespace pravik
{

namespace
{

struct Slot
{
    void* strong;      // normal and pinned handles
    void* weak;        // weak handles: the hidden pointer, cleared by the collector
    uint32_t nextFree; // free list: slot index + 1, 0 = end
    uint8_t generation;
    uint8_t kind; // 0 = free
};

constexpr uint32_t kChunkSlots = 4096;
constexpr uint32_t kMaxChunks = 4096; // 16M handles
// The largest index still leaves index + 1 within a handle's upper 24 bits, and it falls in the
// last chunk.
constexpr uint32_t kMaxIndex = (1u << 24) - 2;

Slot* g_chunks[kMaxChunks];
// Slots ever handed out. It never shrinks, since freed slots go to the free list.
uint32_t g_slotCount = 0;
uint32_t g_freeHead = 0;
uint32_t g_live = 0;
std::mutex g_mutex;

Slot* SlotAt(uint32_t index)
{
    return &g_chunks[index / kChunkSlots][index % kChunkSlots];
}

// Call with g_mutex held. Returns null for a handle whose slot is free, reused or never made.
Slot* Decode(uint32_t handle, uint32_t* indexOut)
{
    uint32_t index = (handle >> 8);
    if (index == 0 || index > g_slotCount)
        return nullptr;
    Slot* s = SlotAt(index - 1);
    // The test for kind 0 matters by itself: a value with both low bits clear would otherwise
    // match a free slot.
    if (s->kind == 0 || s->kind != (handle & 3) || s->generation != ((handle >> 2) & 0x3F))
        return nullptr;
    if (indexOut)
        *indexOut = index - 1;
    return s;
}

// Runs under the collector's allocation lock, so the link cannot be cleared between the test and
// the reveal.
void* RevealWeak(void* slot)
{
    auto* s = static_cast<Slot*>(slot);
    return s->weak ? GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(s->weak)) : nullptr;
}

void Store(Slot* s, Object* target)
{
    if (s->kind == static_cast<uint8_t>(GCHandleKind::Weak))
    {
        // A null target brings no new registration to replace the old one, so it is dropped here.
        if (s->weak)
            GC_unregister_disappearing_link(&s->weak);
        s->weak = nullptr;
        if (target)
        {
            s->weak = reinterpret_cast<void*>(GC_HIDE_POINTER(target));
            GC_general_register_disappearing_link(&s->weak, target);
        }
    }
    else
    {
        s->strong = target;
    }
}

} // namespace

uint32_t GCHandleNew(Object* target, GCHandleKind kind)
{
    gc::EnsureInit();
    std::lock_guard lock(g_mutex);
    uint32_t index;
    if (g_freeHead)
    {
        index = g_freeHead - 1;
        g_freeHead = SlotAt(index)->nextFree;
    }
    else
    {
        if (g_slotCount > kMaxIndex)
            ThrowOutOfMemory();
        index = g_slotCount;
        if (index % kChunkSlots == 0)
        {
            // Uncollectable and scanned: strong slots are roots, weak ones hidden.
            g_chunks[index / kChunkSlots] =
                static_cast<Slot*>(gc::AllocUncollectable(sizeof(Slot) * kChunkSlots));
        }
        // Counted only after the chunk exists, so a failed allocation leaves the table unchanged.
        ++g_slotCount;
    }
    Slot* s = SlotAt(index);
    s->kind = static_cast<uint8_t>(kind);
    s->nextFree = 0;
    s->strong = nullptr;
    s->weak = nullptr;
    // Store picks the field by kind, so kind is set first.
    Store(s, target);
    ++g_live;
    // Slot 0 at generation 1 with a normal handle gives 256 + 4 + 2 = 262.
    return ((index + 1) << 8) | (static_cast<uint32_t>(s->generation & 0x3F) << 2) |
           static_cast<uint32_t>(kind);
}

Object* GCHandleTarget(uint32_t handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard lock(g_mutex);
    Slot* s = Decode(handle, nullptr);
    if (!s)
        return nullptr;
    if (s->kind == static_cast<uint8_t>(GCHandleKind::Weak))
    {
        return static_cast<Object*>(GC_call_with_alloc_lock(&RevealWeak, s));
    }
    return static_cast<Object*>(s->strong);
}

void GCHandleSet(uint32_t handle, Object* target)
{
    std::lock_guard lock(g_mutex);
    if (Slot* s = Decode(handle, nullptr))
        Store(s, target);
}

void GCHandleFree(uint32_t handle)
{
    if (!handle)
        return;
    std::lock_guard lock(g_mutex);
    uint32_t index;
    Slot* s = Decode(handle, &index);
    if (!s)
        return;
    // Must run before kind becomes 0, or a weak slot's link would stay registered.
    Store(s, nullptr);
    s->kind = 0;
    s->strong = nullptr;
    // Wraps from 63 to 0, to fit the handle's six bits.
    s->generation = static_cast<uint8_t>((s->generation + 1) & 0x3F);
    s->nextFree = g_freeHead;
    g_freeHead = index + 1;
    --g_live;
}

uint32_t GCHandleLiveCount()
{
    std::lock_guard lock(g_mutex);
    return g_live;
}

} // namespace pravik
