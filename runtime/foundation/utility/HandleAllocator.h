#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// Hands out 32-bit handles: a 24-bit index and an 8-bit generation that grows on
// every allocation of the index, so a freed handle stops being valid when its
// index is reused. Index 0 is reserved: handle 0 is never valid. No locking;
// each allocator belongs to one user at a time.
class HandleAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kGenerationShift = 24;
    // Indices 1 .. 2^24 - 1.
    static constexpr uint32_t kMaxLiveIndices = kIndexMask;

    explicit HandleAllocator(MemLabelId label = kMemDefault);
    ~HandleAllocator();
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    // Starts over as a freshly constructed allocator under label.
    void Init(MemLabelId label);

    // A new handle; 0 (reported) when every index is in use.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // The entry keeps its generation and becomes the head of the free list.
    // Freeing anything that is not a live handle (or index) is reported and ignored.
    void Free(uint32_t handle);
    void FreeIndex(uint32_t index);

    bool IsValid(uint32_t handle) const
    {
        uint32_t index = handle & kIndexMask;
        return index < m_Entries.size() && m_Entries[index] == handle && index != 0;
    }

    // Frees every live entry in ascending index order.
    void FreeAll();

    uint32_t GetEntryCount() const { return uint32_t(m_Entries.size()); }

private:
    void Reset(MemLabelId label);
    bool IsLiveIndex(uint32_t index) const
    {
        return index != 0 && index < m_Entries.size() && (m_Entries[index] & kIndexMask) == index;
    }
    void PushFree(uint32_t index);

    // Per index: low 24 bits the next free index (free) or the index itself
    // (allocated); high 8 bits the generation.
    dynamic_array<uint32_t> m_Entries;
    // First free index; the entry count when none is waiting.
    uint32_t m_FreeHead;
};
