#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"

class Matrix4x4f;

// Memory for the transforms made under the base-object label, packed into
// chunks in the order they are made: a walk over transforms made one after
// another (a world-matrix update, a scene loaded in file order) then reads
// memory in order instead of hopping between blocks scattered among the other
// objects. Each slot has a world matrix in an array of the chunk's world
// matrices and a local matrix in a second array, slot by slot, so that an
// update over transforms made in a row streams through their matrices as a
// flat loop over matrices does, and a pass that only reads world matrices
// reads no line of local ones.
// Chunks are blocks of the label's own allocator, so the label's statistics
// count them; the chunk whose last transform goes is freed at once. Any thread
// may place and release (one lock).
class TransformStorage
{
public:
    static constexpr size_t kChunkBytes = 64 * 1024;
    static constexpr uint32_t kSlotsPerChunk = 204;
    // A chunk's head, before its world matrices: its world matrix i lies
    // kChunkHeadBytes + 64 * i bytes into it, its slot i kFirstSlotAt plus
    // i slots.
    static constexpr size_t kChunkHeadBytes = 64;
    static constexpr size_t kFirstSlotAt = kChunkHeadBytes + size_t(kSlotsPerChunk) * 2 * 64;
    // From a placed transform's world matrix to its local matrix.
    static constexpr ptrdiff_t kLocalMatrixDistance = ptrdiff_t(kSlotsPerChunk) * 64;
    static_assert(kLocalMatrixDistance / 16 <= 32767, "a transform keeps the distance in 16 bits");
    // The block of a transform that is not placed: its world matrix, then its
    // local matrix.
    static constexpr size_t kMatrixPairBytes = 128;

    // A slot for one transform made under label, or null: the storage takes
    // only the base-object label, and gives null also when the allocator has
    // no memory left. chunk receives what Release needs.
    static void* Place(MemLabelId label, void*& chunk);
    // The world matrix of a slot Place handed out from chunk (64-byte
    // aligned); its local matrix lies kLocalMatrixDistance bytes further.
    static Matrix4x4f* WorldMatrixOf(void* chunk, void* slot);
    // The chunk of a slot Place handed out, from the slot and its world matrix.
    static void* ChunkOf(void* slot, const Matrix4x4f* worldMatrix);
    // Gives back a slot Place handed out (its object already destroyed).
    static void Release(void* chunk, void* slot);
    // The address of the chunk made when chunk was full, which took the
    // placements after its last slot, or 0: a walk over transforms in the
    // order they were made goes on at that chunk's first slots, which an
    // update near chunk's end asks memory for ahead. Only ever an address to
    // prefetch, never to read through, as that chunk may be gone. Any thread.
    static uintptr_t FollowingChunk(const void* chunk)
    {
        // The link is the first member of the chunk's head.
        return static_cast<const std::atomic<uintptr_t>*>(chunk)->load(std::memory_order_relaxed);
    }

    // For tests: the chunks alive and the slots in use across them.
    static uint32_t GetChunkCount();
    static uint64_t GetPlacedCount();
};
