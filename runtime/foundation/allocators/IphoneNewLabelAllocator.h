#pragma once

#include <atomic>
#include <cstdlib>

#include "runtime/foundation/allocators/BaseAllocator.h"

// The allocator behind the global operator new and delete: the C library heap
// directly. It keeps no statistics and no record of its own blocks.
//
// Recording every block (a bitmap set and cleared on each new and delete) cost
// as much as the heap itself. After set-up the only blocks freed under this
// label that are not the C heap's come from the bootstrap heap (made before
// set-up); its address ranges are known then and only shrink until shutdown,
// so a free tests those few ranges and otherwise calls free directly. The C
// heap, like the system heap it stands for, owns every block it handed out,
// whoever asked for it.
class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    // The heap whose blocks may reach this label although they are not the C
    // heap's, and its address ranges at this moment (taken at set-up).
    void SetForeignHeap(BaseAllocator* heap, const AddressRange* ranges, int count);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override
    {
        if (ptr == nullptr || IsForeign(ptr))
            return false;
        std::free(ptr);
        return true;
    }
    // False for every block of the C heap, and true only for addresses in the
    // span of the foreign heap's ranges: one comparison against two fixed
    // values, for delete's inline path.
    bool MayBeForeign(const void* ptr) const { return ptr >= m_ForeignSpan.begin && ptr < m_ForeignSpan.end; }
    AddressRange GetForeignSpan() const { return m_ForeignSpan; }
    // True for a C heap block: any address of the user address space outside
    // the foreign heap and the calling thread's stack. The memory manager asks
    // every other allocator first (see MemoryManager::FindOwningAllocator).
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;

    static constexpr int kMaxForeignRanges = 8;

private:
    // One comparison against the span of all ranges decides nearly every call.
    bool IsForeign(const void* ptr) const { return MayBeForeign(ptr) && IsForeignInSpan(ptr); }
    bool IsForeignInSpan(const void* ptr) const;

    AddressRange m_ForeignSpan = {};
    AddressRange m_ForeignRanges[kMaxForeignRanges] = {};
    int m_ForeignCount = 0;
    BaseAllocator* m_ForeignHeap = nullptr;
};

// Label 8's allocator while the memory manager is set up, null before and
// after: operator new and delete serve themselves from it without the
// manager's routine.
extern std::atomic<IphoneNewLabelAllocator*> g_NewDeleteAllocator;

// Sets g_NewDeleteAllocator (null: the manager is not set up) and what the
// usual paths of operator new and delete read in its place.
void PublishNewDeleteAllocator(IphoneNewLabelAllocator* allocator);
