#include "runtime/foundation/allocators/ThreadsafeLinearAllocator.h"

#include <cstring>

#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

// Each allocation is preceded by 16 bytes: its size, then a tag word with the
// block index (bits 0-7), the overflow bit (8), the distance from the reserved
// range to the user pointer (9-31), a marker (32-59) and the frame index (60-63).
namespace
{
constexpr uint64_t kLiveMarker = 0xD06F00D;
constexpr uint64_t kFreedMarker = 0xDCDCDCD;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;

struct Header
{
    uint64_t size;
    uint64_t tag;
};

Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
}

uint64_t MarkerOf(uint64_t tag)
{
    return (tag >> 32) & 0xFFFFFFF;
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks)
{
    m_Blocks =
        static_cast<BlockRecord*>(LowLevelAllocator::CallocChecked(size_t(maxBlocks), sizeof(BlockRecord)));
    AddBookkeeping(sizeof(BlockRecord) * size_t(maxBlocks));
    char* first =
        m_Blocks != nullptr ? static_cast<char*>(LowLevelAllocator::Malloc(size_t(blockSize))) : nullptr;
    if (first != nullptr)
    {
        m_Blocks[0].memory.store(first, std::memory_order_relaxed);
        m_BlockCount.store(1, std::memory_order_relaxed);
        m_CurrentBlock.store(0, std::memory_order_release);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    if (m_Blocks == nullptr)
        return;
    for (int i = 0; i < m_BlockCount.load(); ++i)
        LowLevelAllocator::Free(m_Blocks[i].memory.load());
    LowLevelAllocator::Free(m_Blocks);
}

void ThreadsafeLinearAllocator::SelectAnotherBlock(int current)
{
    AutoLock lock(m_Mutex);
    if (m_CurrentBlock.load(std::memory_order_acquire) != current)
        return; // someone else already moved on
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (i == current)
            continue;
        uint64_t state = m_Blocks[i].state.load(std::memory_order_acquire);
        // Reset only a block nobody holds: a concurrent add changes the word and
        // makes this fail.
        if (LiveOf(state) == 0 &&
            m_Blocks[i].state.compare_exchange_strong(state, 0, std::memory_order_acq_rel))
        {
            m_CurrentBlock.compare_exchange_strong(current, i, std::memory_order_acq_rel);
            return;
        }
    }
    if (count < m_MaxBlocks)
    {
        char* memory = static_cast<char*>(LowLevelAllocator::Malloc(size_t(m_BlockSize)));
        if (memory != nullptr)
        {
            m_Blocks[count].state.store(0, std::memory_order_relaxed);
            m_Blocks[count].memory.store(memory, std::memory_order_release);
            m_BlockCount.store(count + 1, std::memory_order_release);
            m_CurrentBlock.compare_exchange_strong(current, count, std::memory_order_acq_rel);
            return;
        }
    }
    m_CurrentBlock.compare_exchange_strong(current, -1, std::memory_order_acq_rel);
}

void* ThreadsafeLinearAllocator::Finish(char* start, size_t size, int align, uint64_t blockBits)
{
    uintptr_t user = (reinterpret_cast<uintptr_t>(start) + uintptr_t(align) + 15) & ~uintptr_t(align - 1);
    uint64_t distance = user - reinterpret_cast<uintptr_t>(start);
    Header* header = HeaderOf(reinterpret_cast<void*>(user));
    int frame = m_FrameIndex.load(std::memory_order_relaxed);
    header->size = size;
    header->tag = blockBits | (distance << 9) | (kLiveMarker << 32) | (uint64_t(frame) << 60);
    m_FrameCounts[frame].fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<void*>(user);
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t need, size_t size, int align)
{
    m_OverflowCount.fetch_add(1, std::memory_order_acq_rel);
    char* start =
        static_cast<char*>(LabelledAlloc(kMemTempOverflow, need, kDefaultMemAlignment, 0, "", __LINE__));
    if (start == nullptr)
    {
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    return Finish(start, size, align, kOverflowBit);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int align)
{
    if (align < 16)
        align = 16;
    size_t need = size + size_t(align) + 15;
    if (need < size || need >= size_t(m_BlockSize))
        return AllocateOverflow(need, size, align);
    for (;;)
    {
        int index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return AllocateOverflow(need, size, align);
        BlockRecord& block = m_Blocks[index];
        uint64_t after = block.state.fetch_add(kLiveOne + need, std::memory_order_acq_rel) + kLiveOne + need;
        if (uint64_t(uint32_t(after)) <= uint64_t(m_BlockSize))
            return Finish(block.memory.load(std::memory_order_acquire) + (UsedOf(after) - int32_t(need)),
                          size, align, uint64_t(index));
        block.state.fetch_sub(kLiveOne, std::memory_order_acq_rel);
        SelectAnotherBlock(index);
    }
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Header* header = HeaderOf(ptr);
    uint64_t tag = header->tag;
    if (MarkerOf(tag) != kLiveMarker)
    {
        ReportMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "",
                      __LINE__, kLogModeError, 0);
        return;
    }
    header->tag = (tag & ~(uint64_t(0xFFFFFFF) << 32)) | (kFreedMarker << 32);
    m_FrameCounts[tag >> 60].fetch_sub(1, std::memory_order_relaxed);
    uint64_t distance = (tag >> 9) & 0x7FFFFF;
    if (tag & kOverflowBit)
    {
        LabelledFree(kMemTempOverflow, static_cast<char*>(ptr) - distance);
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    int index = int(tag & 0xFF);
    BlockRecord& block = m_Blocks[index];
    uint64_t state = block.state.fetch_sub(kLiveOne, std::memory_order_acq_rel) - kLiveOne;
    if (LiveOf(state) != 0 || m_CurrentBlock.load(std::memory_order_acquire) != -1)
        return;
    AutoLock lock(m_Mutex);
    if (m_CurrentBlock.load(std::memory_order_acquire) != -1)
        return;
    state = block.state.load(std::memory_order_acquire);
    if (LiveOf(state) == 0 && block.state.compare_exchange_strong(state, 0, std::memory_order_acq_rel))
        m_CurrentBlock.store(index, std::memory_order_release);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    size_t oldSize = HeaderOf(ptr)->size;
    if (align < 16)
        align = 16;
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(ptr) & uintptr_t(align - 1)) == 0)
        return ptr;
    void* fresh = Allocate(size, align);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr)
{
    const char* p = static_cast<const char*>(ptr);
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_acquire);
        if (p >= memory && p < memory + m_BlockSize)
            return true;
    }
    if (m_OverflowCount.load(std::memory_order_acquire) > 0)
    {
        BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
        return overflow != nullptr && overflow->Contains(ptr);
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr)
{
    return size_t(HeaderOf(ptr)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t used = 0;
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        uint64_t state = m_Blocks[i].state.load(std::memory_order_relaxed);
        if (LiveOf(state) > 0)
            used += size_t(uint32_t(UsedOf(state)));
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return size_t(m_BlockCount.load(std::memory_order_acquire)) * size_t(m_BlockSize);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    int frame = m_FrameIndex.load(std::memory_order_relaxed);
    m_FrameCounts[frame == 0 ? 3 : frame - 1].store(0, std::memory_order_relaxed);
    m_FrameIndex.store((frame + 1) % 4, std::memory_order_relaxed);
    if (!cleanup)
        return;
    int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (LiveOf(m_Blocks[i].state.load(std::memory_order_acquire)) > 0)
        {
            ReportMessage(
                "There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
                "performance",
                0, "", __LINE__, kLogModeError, 0);
            return;
        }
    }
}
