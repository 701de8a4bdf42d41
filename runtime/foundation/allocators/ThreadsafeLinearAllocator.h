#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/threads/Mutex.h"

// Job scratch memory shared by every thread: allocations bump an offset in the
// current block with one atomic add; a block is reused once every allocation in
// it is freed; when all blocks are busy, requests overflow to label 3.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void FrameMaintenance(bool cleanup) override;

    int GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_acquire); }
    int GetCurrentBlock() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int GetFrameIndex() const { return m_FrameIndex.load(std::memory_order_relaxed); }
    int GetFrameCount(int frame) const { return m_FrameCounts[frame].load(std::memory_order_relaxed); }

private:
    // The used offset (low 32 bits) and the live count (high 32 bits) of a
    // block share one word, so that taking space and counting the allocation
    // is a single atomic add, and a block can only be reset when nobody is in
    // the middle of taking space from it.
    struct BlockRecord
    {
        std::atomic<char*> memory;
        std::atomic<uint64_t> state;
    };
    static constexpr uint64_t kLiveOne = uint64_t(1) << 32;
    static int32_t UsedOf(uint64_t state) { return int32_t(uint32_t(state)); }
    static int32_t LiveOf(uint64_t state) { return int32_t(state >> 32); }

    void SelectAnotherBlock(int current);
    void* AllocateOverflow(size_t need, size_t size, int align);
    void* Finish(char* start, size_t size, int align, uint64_t blockBits);

    BlockRecord* m_Blocks = nullptr;
    std::atomic<int> m_CurrentBlock{-1};
    std::atomic<int> m_BlockCount{0};
    std::atomic<int> m_OverflowCount{0};
    int m_BlockSize;
    int m_MaxBlocks;
    Mutex m_Mutex;
    std::atomic<int> m_FrameIndex{0};
    std::atomic<int> m_FrameCounts[4] = {};
};
