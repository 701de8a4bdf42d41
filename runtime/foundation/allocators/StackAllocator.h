#pragma once

#include <cstdint>
#include <type_traits>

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

    // A stack without a block: every bump fails and it owns no address. A
    // thread without a stack of its own points at this one (constant-
    // initialised, so ready before any code runs) rather than at null, so that
    // the memory manager's fast path tests nothing before its bump.
    struct NoBlock
    {
    };
    constexpr explicit StackAllocator(NoBlock)
        : BaseAllocator("ALLOC_TEMP_NONE", 0), m_OverflowLabel(kMemTempOverflow)
    {
    }
    // The one stack without a block.
    static StackAllocator* WithoutBlock();

    void* Allocate(size_t size, int align) override;
    // The bump alone, inline for the memory manager's fast path: null when the
    // request does not fit in the block (Allocate then overflows).
    void* AllocateInBlock(size_t size, int align) { return Bump(size, size_t(align)); }
    // The same for the usual alignment of 16, with every rounding a constant.
    void* AllocateInBlockAligned16(size_t size) { return Bump(size, std::integral_constant<size_t, 16>()); }
    // Frees ptr when it lies in the block (inline, for the fast path).
    bool DeallocateInBlock(void* ptr)
    {
        if (!InBlock(ptr))
            return false;
        FreeInBlock(ptr);
        return true;
    }
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    // Frees every pointer handed to it, also those of the overflow label.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    void FrameMaintenance(bool cleanup) override;
    // Every live block in the block has one header; nothing else is kept.
    size_t GetBookkeepingMemorySize() const override
    {
        return size_t(GetNumberOfAllocations()) * sizeof(Header);
    }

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
    static constexpr size_t kMaxRequest = size_t(1) << 31; // the header keeps size * 2 in 32 bits
    static uintptr_t RoundUp(uintptr_t value, size_t align)
    {
        return (value + align - 1) & ~uintptr_t(align - 1);
    }
    // The free space always starts on this alignment (the header's, padded to
    // the usual alignment of requests), so that the usual bump rounds nothing
    // on its way from one free start to the next: the next request's address
    // waits only for this one's load, add and store.
    static constexpr size_t kFreeStartAlign = 16;
    // The header holds a pointer: a request aligned below that is served at
    // the header's own alignment, so that the header is never misaligned.
    template <class Align> void* Bump(size_t size, Align alignment)
    {
        size_t align = alignment < alignof(Header) ? alignof(Header) : size_t(alignment);
        // The free start never passes the end, so only a rounded one can.
        uintptr_t a = reinterpret_cast<uintptr_t>(m_FreeStart);
        uintptr_t end = reinterpret_cast<uintptr_t>(m_End);
        if (align > kFreeStartAlign)
        {
            a = RoundUp(a, align);
            if (a >= end)
                return nullptr;
        }
        size_t headerSpace = RoundUp(sizeof(Header), align);
        if (size >= kMaxRequest)
            return nullptr;
        size_t need = RoundUp(size + headerSpace, kFreeStartAlign);
        if (need > end - a)
            return nullptr;
        char* user = reinterpret_cast<char*>(a + headerSpace);
        Header* header = HeaderOf(user);
        header->previousTop = m_Top;
        header->sizeAndFreed = uint32_t(size) * 2;
        m_Top = user;
        m_FreeStart = reinterpret_cast<char*>(a + need);
        CountAllocation(1);
        AddUsed(size);
        return user;
    }
    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
    }
    bool InBlock(const void* ptr) const
    {
        const char* p = static_cast<const char*>(ptr);
        return p >= m_Block && p < m_End;
    }
    char* FreeStart() const { return m_FreeStart; }
    // Where the free space begins with top as the top block (null: none).
    char* FreeStartAbove(char* top) const
    {
        if (top == nullptr)
            return m_Block;
        return reinterpret_cast<char*>(
            RoundUp(reinterpret_cast<uintptr_t>(top) + (HeaderOf(top)->sizeAndFreed >> 1), kFreeStartAlign));
    }
    // The block's usable bytes end on the free start's alignment, so that a
    // rounded free start never passes the end.
    void SetBlock(char* block, size_t size)
    {
        m_Block = block;
        m_BlockSize = block != nullptr ? size : 0;
        m_FreeStart = m_Block;
        m_End = m_Block + (m_BlockSize & ~(kFreeStartAlign - 1));
    }
    void FreeInBlock(void* ptr)
    {
        Header* header = HeaderOf(ptr);
        uint32_t sizeAndFreed = header->sizeAndFreed;
        CountAllocation(-1);
        RemoveUsed(sizeAndFreed >> 1);
        if (ptr != m_Top)
        {
            header->sizeAndFreed = sizeAndFreed | 1;
            return;
        }
        // The top pops, and with it every freed block right beneath.
        // Each header below is read once: its freed bit, then its size.
        char* top = header->previousTop;
        uint32_t below = 0;
        while (top != nullptr && ((below = HeaderOf(top)->sizeAndFreed) & 1) != 0)
            top = HeaderOf(top)->previousTop;
        m_Top = top;
        m_FreeStart = top == nullptr ? m_Block
                                     : reinterpret_cast<char*>(RoundUp(
                                           reinterpret_cast<uintptr_t>(top) + (below >> 1), kFreeStartAlign));
    }

    // The bump reads these three only: the top block, where the next one may
    // start and the end of the usable bytes.
    char* m_Top = nullptr;
    char* m_FreeStart = nullptr;
    char* m_End = nullptr;
    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    MemLabelId m_OverflowLabel;
    size_t m_OverflowLive = 0;
    size_t m_OverflowPeak = 0;
};
