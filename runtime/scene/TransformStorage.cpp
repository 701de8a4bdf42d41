#include "runtime/scene/TransformStorage.h"

#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scene/Transform.h"

namespace
{
// Whole lines, so that every transform's first line (all the world-matrix
// update reads of the object itself) is one cache line.
constexpr size_t kSlotAlign = alignof(Transform) > 64 ? alignof(Transform) : 64;
constexpr size_t kSlotBytes = (sizeof(Transform) + kSlotAlign - 1) / kSlotAlign * kSlotAlign;

// The head of a chunk; the matrix pairs follow from the next 64-byte line on,
// then the slots.
struct alignas(64) Chunk
{
    Chunk* previous; // in the list of chunks with a free slot
    Chunk* next;
    void* freeSlots; // slots given back, each holding the next
    uint32_t used;
    uint32_t bumped; // slots handed out from the untouched end so far
    bool listed;
};

constexpr uint32_t kSlotsPerChunk = uint32_t((TransformStorage::kChunkBytes - sizeof(Chunk)) /
                                             (kSlotBytes + TransformStorage::kMatrixPairBytes));
static_assert(sizeof(Chunk) % 64 == 0 && TransformStorage::kMatrixPairBytes == 2 * sizeof(Matrix4x4f),
              "matrix pairs start on a line of their own and hold two matrices");
// A slot's pair lies before it within the chunk, in reach of the transform's
// 16-bit offset in steps of 16 bytes.
static_assert(TransformStorage::kChunkBytes / 16 <= 32768, "pairs lie within a transform's offset reach");
static_assert(kSlotsPerChunk >= 16, "a chunk holds a useful number of transforms");

struct Storage
{
    Mutex lock;
    // Chunks with a free slot, the one that got one last first.
    Chunk* open = nullptr;
    uint32_t chunks = 0;
    uint64_t placed = 0;

    void List(Chunk* chunk)
    {
        chunk->previous = nullptr;
        chunk->next = open;
        if (open != nullptr)
            open->previous = chunk;
        open = chunk;
        chunk->listed = true;
    }
    void Unlist(Chunk* chunk)
    {
        if (chunk->previous != nullptr)
            chunk->previous->next = chunk->next;
        else
            open = chunk->next;
        if (chunk->next != nullptr)
            chunk->next->previous = chunk->previous;
        chunk->listed = false;
    }
};

// Never destroyed: transforms may be released during static destruction.
Storage& GetStorage()
{
    alignas(Storage) static unsigned char area[sizeof(Storage)];
    static Storage* storage = new (area) Storage();
    return *storage;
}

uint8_t* FirstPair(Chunk* chunk)
{
    return reinterpret_cast<uint8_t*>(chunk) + sizeof(Chunk);
}

uint8_t* FirstSlot(Chunk* chunk)
{
    return FirstPair(chunk) + size_t(kSlotsPerChunk) * TransformStorage::kMatrixPairBytes;
}
} // namespace

void* TransformStorage::Place(MemLabelId label, void*& chunkOut)
{
    chunkOut = nullptr;
    if (label != kMemBaseObject)
        return nullptr;
    Storage& storage = GetStorage();
    AutoLock lock(storage.lock);
    Chunk* chunk = storage.open;
    if (chunk == nullptr)
    {
        void* memory = LabelledAlloc(kMemBaseObject, kChunkBytes, MemAlignment(int32_t(alignof(Chunk))),
                                     kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
        if (memory == nullptr)
            return nullptr;
        chunk = new (memory) Chunk{nullptr, nullptr, nullptr, 0, 0, false};
        storage.List(chunk);
        ++storage.chunks;
    }
    void* slot = chunk->freeSlots;
    if (slot != nullptr)
        chunk->freeSlots = *static_cast<void**>(slot);
    else
        slot = FirstSlot(chunk) + size_t(chunk->bumped++) * kSlotBytes;
    if (++chunk->used == kSlotsPerChunk)
        storage.Unlist(chunk);
    ++storage.placed;
    chunkOut = chunk;
    return slot;
}

Matrix4x4f* TransformStorage::MatricesOf(void* chunkIn, void* slot)
{
    Chunk* chunk = static_cast<Chunk*>(chunkIn);
    size_t index = size_t(static_cast<uint8_t*>(slot) - FirstSlot(chunk)) / kSlotBytes;
    return reinterpret_cast<Matrix4x4f*>(FirstPair(chunk) + index * kMatrixPairBytes);
}

void TransformStorage::Release(void* chunkIn, void* slot)
{
    Chunk* chunk = static_cast<Chunk*>(chunkIn);
    Storage& storage = GetStorage();
    AutoLock lock(storage.lock);
    --storage.placed;
    if (--chunk->used == 0)
    {
        if (chunk->listed)
            storage.Unlist(chunk);
        --storage.chunks;
        chunk->~Chunk();
        LabelledFree(kMemBaseObject, chunk);
        return;
    }
    *static_cast<void**>(slot) = chunk->freeSlots;
    chunk->freeSlots = slot;
    if (!chunk->listed)
        storage.List(chunk);
}

uint32_t TransformStorage::GetChunkCount()
{
    Storage& storage = GetStorage();
    AutoLock lock(storage.lock);
    return storage.chunks;
}

uint64_t TransformStorage::GetPlacedCount()
{
    Storage& storage = GetStorage();
    AutoLock lock(storage.lock);
    return storage.placed;
}
