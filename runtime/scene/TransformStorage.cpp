#include "runtime/scene/TransformStorage.h"

#include <cstddef>
#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scene/Transform.h"

namespace
{
// Whole lines, so that every transform's first line (all the world-matrix
// update reads of the object itself) is one cache line.
constexpr size_t kSlotBytes = Transform::StorageSlotBytes();

// The head of a chunk; the world matrices follow from the next 64-byte line
// on, then the local matrices, then the slots.
struct alignas(64) Chunk
{
    // TransformStorage::FollowingChunk reads it without the lock.
    std::atomic<uintptr_t> following;
    Chunk* previous; // in the list of chunks with a free slot
    Chunk* next;
    void* freeSlots; // slots given back, each holding the next
    uint32_t used;
    uint32_t bumped; // slots handed out from the untouched end so far
    bool listed;
};

constexpr uint32_t kSlotsPerChunk = TransformStorage::kSlotsPerChunk;
static_assert(sizeof(Chunk) == TransformStorage::kChunkHeadBytes && offsetof(Chunk, following) == 0 &&
                  sizeof(Matrix4x4f) == 64 && TransformStorage::kMatrixPairBytes == 2 * sizeof(Matrix4x4f),
              "matrices start on a line of their own, one a line");
static_assert(sizeof(Chunk) + size_t(kSlotsPerChunk) * (2 * sizeof(Matrix4x4f) + kSlotBytes) <=
                  TransformStorage::kChunkBytes,
              "the slots and their matrices fit in a chunk");
// A slot's world matrix lies before it within the chunk, in reach of the
// transform's 16-bit offset in steps of 16 bytes.
static_assert(TransformStorage::kChunkBytes / 16 <= 32768, "matrices lie within a transform's offset reach");

struct Storage
{
    Mutex lock;
    // Chunks with a free slot, the one that got one last first.
    Chunk* open = nullptr;
    // The chunk of the last placement, while it lives.
    Chunk* lastPlacedIn = nullptr;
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

uint8_t* FirstWorldMatrix(Chunk* chunk)
{
    return reinterpret_cast<uint8_t*>(chunk) + sizeof(Chunk);
}

uint8_t* FirstSlot(Chunk* chunk)
{
    return reinterpret_cast<uint8_t*>(chunk) + TransformStorage::kFirstSlotAt;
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
        chunk = new (memory) Chunk{{0}, nullptr, nullptr, nullptr, 0, 0, false};
        storage.List(chunk);
        ++storage.chunks;
        // Made because that chunk filled up: what is made next follows its
        // last slot here.
        if (storage.lastPlacedIn != nullptr)
            storage.lastPlacedIn->following.store(reinterpret_cast<uintptr_t>(chunk),
                                                  std::memory_order_relaxed);
    }
    storage.lastPlacedIn = chunk;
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

Matrix4x4f* TransformStorage::WorldMatrixOf(void* chunkIn, void* slot)
{
    Chunk* chunk = static_cast<Chunk*>(chunkIn);
    size_t index = size_t(static_cast<uint8_t*>(slot) - FirstSlot(chunk)) / kSlotBytes;
    return reinterpret_cast<Matrix4x4f*>(FirstWorldMatrix(chunk) + index * sizeof(Matrix4x4f));
}

void* TransformStorage::ChunkOf(void* slot, const Matrix4x4f* worldMatrix)
{
    // The slot lies (first slot - first matrix) + index * (slot - matrix)
    // bytes past its world matrix.
    constexpr size_t kFirstSlotOffset = TransformStorage::kFirstSlotAt;
    size_t apart = size_t(static_cast<uint8_t*>(slot) - reinterpret_cast<const uint8_t*>(worldMatrix));
    size_t index = (apart - (kFirstSlotOffset - sizeof(Chunk))) / (kSlotBytes - sizeof(Matrix4x4f));
    return static_cast<uint8_t*>(slot) - kFirstSlotOffset - index * kSlotBytes;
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
        if (storage.lastPlacedIn == chunk)
            storage.lastPlacedIn = nullptr;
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
