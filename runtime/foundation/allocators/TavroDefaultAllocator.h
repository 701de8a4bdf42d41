#pragma once

#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/threads/Mutex.h"

// The default heap: every block comes from the low-level allocator with an
// 8-byte header in front of the user pointer, and every live user pointer is
// recorded in a page table of bits (one bit per 16 bytes) so that Contains is
// exact for any pointer, foreign or not. One mutex guards every operation.
template <class LLAlloc> class TavroDefaultAllocator : public BaseAllocator
{
public:
    explicit TavroDefaultAllocator(const char* name);
    ~TavroDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;

    // Tables of the page table: top (bits 25-31), second (18-24), third (13-17)
    // and leaf (bitmap over bits 4-12, 8 KiB per leaf).
    static constexpr int kRegionCount = 5;
    static constexpr size_t kTopTableBytes = 129 * 8;
    static constexpr size_t kSecondTableBytes = 129 * 8;
    static constexpr size_t kThirdTableBytes = 33 * 8;
    static constexpr size_t kLeafBytes = 17 * 8;

private:
    struct Region
    {
        uint32_t highHalf;
        void** top;
    };

    bool RecordPointer(const void* ptr);
    void ForgetPointer(const void* ptr);
    bool IsRecorded(const void* ptr) const;
    // The index of the region of ptr's high half, or -1.
    int FindRegion(const void* ptr) const;
    void** FindTop(const void* ptr) const;
    // The table at index of table (entries long), made when missing; null
    // when it cannot be made.
    void* ChildTable(void** table, unsigned index, int entries, size_t bytes);
    // Frees the table at index of table; true when table is left empty.
    bool DropChildTable(void** table, unsigned index, int entries, size_t bytes);
    void RegisterBlock(void* user, size_t size);
    void UnregisterBlock(void* user, size_t size);

    Region m_Regions[kRegionCount] = {};
    // Blocks whose address needed a sixth region: kept in a plain list so that
    // they are still owned and freed correctly.
    void** m_Unrecorded = nullptr;
    size_t m_UnrecordedCount = 0;
    size_t m_UnrecordedCapacity = 0;
    Mutex m_Mutex;
};
