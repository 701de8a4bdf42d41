/*
 * Issues handles from an array that doubles as its own free list, with m_FreeHead as the list's
 * start. Allocate reuses the most recently freed index and grows the array only when the head
 * equals the entry count. Both ways of freeing validate first and then share PushFree.
 */
#include "runtime/foundation/utility/HandleAllocator.h"

#include "runtime/foundation/logging/Logging.h"

HandleAllocator::HandleAllocator(MemLabelId label) : m_Entries(label), m_FreeHead(0)
{
    Reset(label);
}

HandleAllocator::~HandleAllocator()
{
    m_Entries.clear_dealloc();
    m_FreeHead = 0xFFFFFFFFu;
}

void HandleAllocator::Init(MemLabelId label)
{
    m_Entries.clear_dealloc();
    // Generations restart as well, so a handle kept from before can match a new one.
    Reset(label);
}

void HandleAllocator::Reset(MemLabelId label)
{
    m_Entries.set_label(label);
    m_Entries.push_back(kIndexMask); // the reserved index 0
    m_FreeHead = 1;
}

uint32_t HandleAllocator::Allocate()
{
    uint32_t index = m_FreeHead;
    if (index == m_Entries.size())
    {
        // The last index's successor does not fit in 24 bits; it is stored as 0,
        // the reserved index, which marks the end of the indices.
        if (index > kIndexMask)
            index = 0;
        else
            m_Entries.push_back((index + 1) & kIndexMask);
    }
    if (index == 0)
    {
        ErrorString("HandleAllocator: all 16777215 handles are in use");
        return 0;
    }
    uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    if (m_FreeHead == 0)
        m_FreeHead = kIndexMask + 1; // exhausted: the next allocation reports it
    // The first allocation of index 1 yields 0x01000001; after a free, the next yields 0x02000001.
    // The generation wraps from 255 to 0, so a stale handle can match again after 256 reuses.
    uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFFu;
    m_Entries[index] = index | generation << kGenerationShift;
    return m_Entries[index];
}

void HandleAllocator::PushFree(uint32_t index)
{
    // The exhausted head, 2^24, does not fit the link bits, so it is stored as 0; Allocate turns
    // that 0 back into the exhausted head.
    uint32_t head = m_FreeHead > kIndexMask ? 0 : m_FreeHead;
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | head;
    m_FreeHead = index;
}

void HandleAllocator::Free(uint32_t handle)
{
    if (!IsValid(handle))
    {
        ErrorString("HandleAllocator: freeing a handle that is not in use");
        return;
    }
    PushFree(handle & kIndexMask);
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    if (!IsLiveIndex(index))
    {
        ErrorString("HandleAllocator: freeing an index that is not in use");
        return;
    }
    PushFree(index);
}

void HandleAllocator::FreeAll()
{
    // The highest index freed ends up as the head: with 1, 2 and 3 live, the next allocations
    // return 3, 2, 1.
    for (uint32_t index = 1; index < m_Entries.size(); ++index)
        if (IsLiveIndex(index))
            PushFree(index);
}
