/*
 * Serves one thread's temporary requests by bumping a pointer through a block, and sends what does
 * not fit to the overflow label. A header before each block's user bytes holds its size, a freed
 * bit and the previous top, which lets frees in any order give space back from the top down.
 * Overflow bytes are tallied on the way, and FrameMaintenance turns their peak into a larger block
 * once stack and overflow are both empty.
 */
#include "runtime/foundation/allocators/StackAllocator.h"

#include <cstring>

#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
// Rounds a power of two up to at least 16: 1 and 8 give 16, while 64 stays 64.
int OverflowAlign(int align)
{
    return ((align - 1) | 15) + 1;
}

size_t OverflowSize(MemLabelId label, const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().GetAllocator(label);
    return owner != nullptr ? owner->GetPtrSize(ptr) : 0;
}

// Never destroyed: a thread's last frees may still ask it after static
// destructors ran.
union StackWithoutBlock
{
    constexpr StackWithoutBlock() : stack(StackAllocator::NoBlock{}) {}
    // A union does not destroy its members by itself, so this empty destructor leaves the stack
    // usable during exit.
    ~StackWithoutBlock() {}
    StackAllocator stack;
};

constinit StackWithoutBlock g_StackWithoutBlock;
} // namespace

thread_local constinit BaseAllocator* t_ThreadStackAllocator = &g_StackWithoutBlock.stack;

StackAllocator* StackAllocator::WithoutBlock()
{
    return &g_StackWithoutBlock.stack;
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name)
    : BaseAllocator(name), m_OverflowLabel(overflowLabel)
{
    SetBlock(static_cast<char*>(LowLevelAllocator::Malloc(blockSize)), blockSize);
    // Counts m_BlockSize rather than blockSize: after a failed Malloc it is 0, and every request
    // then goes to the overflow label.
    AddReserved(m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (align < 1)
        align = 1;
    // A block of no bytes still takes one, so that its address lies inside
    // the block even when it is the last (the memory manager's fast path
    // asks for one byte already).
    if (m_Block != nullptr)
    {
        if (void* user = AllocateInBlock(size != 0 ? size : 1, align))
        {
            if (size == 0)
            {
                // The bump recorded one byte; header and statistics go back to the requested 0.
                HeaderOf(user)->sizeAndFreed = 0;
                RegisterResize(1, 0);
            }
            return user;
        }
    }
    // Silent on failure: the memory manager then serves the request elsewhere.
    void* ptr = LabelledAlloc(m_OverflowLabel, size, MemAlignment(OverflowAlign(align)),
                              kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (ptr != nullptr)
    {
        m_OverflowLive += OverflowSize(m_OverflowLabel, ptr);
        if (m_OverflowLive > m_OverflowPeak)
            m_OverflowPeak = m_OverflowLive;
    }
    return ptr;
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (InBlock(ptr))
    {
        FreeInBlock(ptr);
        return;
    }
    // The size has to be asked while the block still exists.
    m_OverflowLive -= OverflowSize(m_OverflowLabel, ptr);
    LabelledFree(m_OverflowLabel, ptr);
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (align < 1)
        align = 1;
    if (!InBlock(ptr))
    {
        size_t before = OverflowSize(m_OverflowLabel, ptr);
        void* moved = LabelledRealloc(m_OverflowLabel, ptr, size, MemAlignment(OverflowAlign(align)),
                                      kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
        if (moved != nullptr)
        {
            m_OverflowLive = m_OverflowLive - before + OverflowSize(m_OverflowLabel, moved);
            if (m_OverflowLive > m_OverflowPeak)
                m_OverflowPeak = m_OverflowLive;
        }
        return moved;
    }
    Header* header = HeaderOf(ptr);
    size_t oldSize = header->sizeAndFreed >> 1;
    char* blockEnd = m_End;
    size_t freeBehindTop = size_t(blockEnd - FreeStart());
    bool aligned = (reinterpret_cast<uintptr_t>(ptr) & uintptr_t(align - 1)) == 0;
    // Shrinking works in place for any block, growing only for the top one, which has free space
    // behind it. A top block of 100 bytes ends its space at 112 after rounding; with 64 bytes free
    // behind that it can grow to 163, which still rounds to the end at 176.
    if ((size <= oldSize || ptr == m_Top) && aligned && size < oldSize + freeBehindTop && size < kMaxRequest)
    {
        header->sizeAndFreed = uint32_t(size) * 2;
        if (ptr == m_Top)
            m_FreeStart = FreeStartAbove(m_Top);
        RegisterResize(oldSize, size);
        return ptr;
    }
    // Taken before the old block is freed, so that its bytes can still be copied and a failure
    // leaves ptr valid.
    void* fresh = Allocate(size, align);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    FreeInBlock(ptr);
    return fresh;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr == nullptr)
        return false;
    // Answers by range: while anything is live, an address anywhere in the block counts; an empty
    // stack claims none.
    if (ptr == m_Top || (m_Top != nullptr && InBlock(ptr)))
        return true;
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(m_OverflowLabel);
    return overflow != nullptr && overflow->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr)
{
    if (InBlock(ptr))
        return HeaderOf(ptr)->sizeAndFreed >> 1;
    return OverflowSize(m_OverflowLabel, ptr);
}

bool StackAllocator::Resize(size_t newSize)
{
    if (m_Top != nullptr)
        return false;
    // The new block comes first, so that a failure keeps the old one in place.
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(newSize));
    if (block == nullptr)
        return false;
    LowLevelAllocator::Free(m_Block);
    RemoveReserved(m_BlockSize);
    SetBlock(block, newSize);
    AddReserved(m_BlockSize);
    return true;
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_Top != nullptr || m_OverflowLive != 0 || m_OverflowPeak == 0)
        return;
    // Powers of two up to 1 MiB, then whole MiB steps, until the overflow fits.
    constexpr size_t kMiB = size_t(1) << 20;
    size_t target = m_BlockSize + m_OverflowPeak;
    size_t size = 1;
    // A 1 MiB block with a 1.5 MiB peak has a target of 2.5 MiB: size doubles to 2 MiB, then one
    // step gives 3 MiB.
    while (size < target)
        size = size <= kMiB ? size * 2 : size + kMiB;
    // A failed resize keeps the peak, so a later call tries again.
    if (Resize(size))
        m_OverflowPeak = 0;
}
