#pragma once

#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/memory/MemoryLabels.h"

// One thread's temporary memory: a single block handed out front to back.
// Blocks may be freed in any order; space returns once everything above it is
// freed. What does not fit goes to the overflow label, and the next quiet frame
// maintenance grows the block so that it fits next time. Used by one thread only.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    // Frees every pointer handed to it, also those of the overflow label.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    void FrameMaintenance(bool cleanup) override;

    // Replaces the block by one of newSize bytes; only while nothing is live in
    // it (false otherwise, and the block stays).
    bool Resize(size_t newSize);

    size_t GetBlockSize() const { return m_BlockSize; }
    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }
    size_t GetOverflowBytesLive() const { return m_OverflowLive; }
    size_t GetOverflowPeak() const { return m_OverflowPeak; }
    bool IsEmpty() const { return m_Top == nullptr; }

private:
    struct Header
    {
        char* previousTop;
        uint32_t sizeAndFreed; // size * 2 + freed bit
        uint32_t unused;
    };
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
    }
    bool InBlock(const void* ptr) const
    {
        const char* p = static_cast<const char*>(ptr);
        return p >= m_Block && p < m_Block + m_BlockSize;
    }
    char* FreeStart() const;
    void FreeInBlock(void* ptr);

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    MemLabelId m_OverflowLabel;
    char* m_Top = nullptr;
    size_t m_OverflowLive = 0;
    size_t m_OverflowPeak = 0;
};
