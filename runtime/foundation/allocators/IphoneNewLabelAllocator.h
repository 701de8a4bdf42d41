#pragma once

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/allocators/OwnershipBitmap.h"

// The allocator behind the global operator new and delete: the C library heap
// directly. It keeps no statistics. What it owns is recorded in its own
// ownership bitmap, because the system heap cannot safely be asked about a
// pointer it did not hand out.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    size_t GetBookkeepingMemorySize() const override { return m_Owned.GetTableBytes(); }

private:
    OwnershipBitmap m_Owned;
};
