/*
 * Records addresses as single bits in a sparse four-level table, reached by slicing the address
 * into indices. Set, Clear and Test all go through FindLeaf, and only Set lets it create tables,
 * through Install. Tables are published by compare-and-swap and bits change by atomic
 * read-modify-write, so no call takes a lock. Tables in use are freed only by the destructor,
 * which must not run beside any other call.
 */
#include "runtime/foundation/allocators/OwnershipBitmap.h"

#include "runtime/foundation/allocators/LowLevelAllocator.h"

namespace
{
struct Split
{
    uintptr_t root, middle, low, word, bit;
};

// Cuts address bits 47 to 4 into indices of 12, 12, 11, 3 and 6 bits: 0x3410 gives low 1, word 5,
// bit 1, and 0 for the rest. On false, out is left unset.
bool SplitAddress(const void* ptr, Split& out)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    if ((a & 15) != 0 || (a >> 48) != 0)
        return false;
    out = {(a >> 36) & 4095, (a >> 24) & 4095, (a >> 13) & 2047, (a >> 10) & 7, (a >> 4) & 63};
    return true;
}
} // namespace

OwnershipBitmap::~OwnershipBitmap()
{
    for (auto& rootSlot : m_Root)
    {
        Middle* middle = rootSlot.load(std::memory_order_relaxed);
        if (middle == nullptr)
            continue;
        for (auto& middleSlot : middle->lows)
        {
            Low* low = middleSlot.load(std::memory_order_relaxed);
            if (low == nullptr)
                continue;
            for (auto& lowSlot : low->leaves)
                LowLevelAllocator::Free(lowSlot.load(std::memory_order_relaxed));
            LowLevelAllocator::Free(low);
        }
        LowLevelAllocator::Free(middle);
        rootSlot.store(nullptr, std::memory_order_relaxed);
    }
}

template <class T> T* OwnershipBitmap::Install(std::atomic<T*>& slot)
{
    T* current = slot.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    // Zeroed memory is a valid table of null atomics.
    T* fresh = static_cast<T*>(LowLevelAllocator::CallocChecked(1, sizeof(T)));
    if (fresh == nullptr)
        return nullptr;
    // The release makes the zeroed table visible together with its pointer. On a lost race the
    // exchange loads the winner's pointer into current, so both threads go on with the same table.
    if (slot.compare_exchange_strong(current, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        m_TableBytes.fetch_add(sizeof(T), std::memory_order_relaxed);
        return fresh;
    }
    LowLevelAllocator::Free(fresh); // another thread installed one first
    return current;
}

OwnershipBitmap::Leaf* OwnershipBitmap::FindLeaf(const void* ptr, bool create)
{
    Split at;
    if (!SplitAddress(ptr, at))
        return nullptr;
    if (!create)
    {
        Middle* middle = m_Root[at.root].load(std::memory_order_acquire);
        Low* low = middle != nullptr ? middle->lows[at.middle].load(std::memory_order_acquire) : nullptr;
        return low != nullptr ? low->leaves[at.low].load(std::memory_order_acquire) : nullptr;
    }
    Middle* middle = Install(m_Root[at.root]);
    Low* low = middle != nullptr ? Install(middle->lows[at.middle]) : nullptr;
    return low != nullptr ? Install(low->leaves[at.low]) : nullptr;
}

bool OwnershipBitmap::Set(const void* ptr)
{
    Leaf* leaf = FindLeaf(ptr, true);
    if (leaf == nullptr)
        return false;
    Split at;
    // Cannot fail here, as FindLeaf has already accepted this address.
    SplitAddress(ptr, at);
    leaf->words[at.word].fetch_or(uint64_t(1) << at.bit, std::memory_order_release);
    return true;
}

bool OwnershipBitmap::Clear(const void* ptr)
{
    Leaf* leaf = FindLeaf(ptr, false);
    if (leaf == nullptr)
        return false;
    Split at;
    SplitAddress(ptr, at);
    uint64_t bit = uint64_t(1) << at.bit;
    // The old word tells whether this call cleared the bit: of two threads clearing one address,
    // just one gets true.
    return (leaf->words[at.word].fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

bool OwnershipBitmap::Test(const void* ptr) const
{
    Leaf* leaf = const_cast<OwnershipBitmap*>(this)->FindLeaf(ptr, false);
    if (leaf == nullptr)
        return false;
    Split at;
    SplitAddress(ptr, at);
    return (leaf->words[at.word].load(std::memory_order_acquire) >> at.bit) & 1;
}
