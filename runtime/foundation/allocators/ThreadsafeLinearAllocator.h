#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/threads/Mutex.h"

// Job scratch memory shared by every thread: allocations bump an offset in the
// current block with one atomic add; a block is reused once every allocation in
// it is freed; when all blocks are busy, requests overflow to label 3.
//
// The memory manager's instance also lets each thread reserve a piece of the
// current block with one atomic add and bump inside it without any: the
// reservation counts as many live allocations as the piece can hold, the
// thread hands those out one by one, and gives back what it did not use when
// it leaves the piece. Blocks the thread frees from its own piece return to
// the piece, again without an atomic. Every other thread's free takes the
// shared path, so a block is never reset while anything in it is live.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    // Turns on the per-thread pieces (for one instance in the process at a
    // time: a thread keeps one piece).
    void EnableThreadPieces();
    // Gives the calling thread's piece back (at its exit, and before the
    // leak check of the shutdown maintenance).
    void ReleaseThreadPiece();
    // At the calling thread's end: its piece goes back, and it takes no other.
    static void EndThreadPiece();
    static constexpr int kThreadPieceBytes = 16 * 1024;

    // The instance the memory manager serves job scratch (label 2) with, while
    // it is set up; null otherwise. The label's entry points try the calling
    // thread's piece of it before the whole routine.
    static void PublishLabelInstance(ThreadsafeLinearAllocator* instance);
    // A request of the default alignment from the calling thread's piece of
    // the published instance: null when the piece cannot serve it (none held,
    // no bytes asked, too large, used up) and Allocate must.
    static void* AllocateInLabelPiece(size_t size);
    // Frees ptr when it is live in the calling thread's piece of the published
    // instance; false sends it to Deallocate, which reports what is not live.
    static bool DeallocateInLabelPiece(void* ptr);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void FrameMaintenance(bool cleanup) override;
    void ThreadCleanup() override { ReleaseThreadPiece(); }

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
    // One cache line per block, so that threads working in different blocks
    // do not share one.
    struct alignas(64) BlockRecord
    {
        std::atomic<char*> memory;
        std::atomic<uint64_t> state;
    };
    struct ThreadPiece;
    // Before each overflow block's header: its links in the list of live
    // overflow blocks (under the mutex), which answers Contains for them, as
    // the block lies inside one of the overflow label's.
    struct OverflowLink
    {
        OverflowLink* prev;
        OverflowLink* next;
        const void* user;
        uint64_t unused; // keeps the header room 16-aligned
    };
    static thread_local ThreadPiece s_Piece;
    // Read by every label-2 request, written only at set-up and shutdown.
    static std::atomic<ThreadsafeLinearAllocator*> s_LabelInstance;
    static constexpr uint64_t kLiveOne = uint64_t(1) << 32;
    static int32_t UsedOf(uint64_t state) { return int32_t(uint32_t(state)); }
    static int32_t LiveOf(uint64_t state) { return int32_t(state >> 32); }

    void SelectAnotherBlock(int current);
    void* AllocateShared(size_t need, size_t size, int align);
    void* AllocateOverflow(size_t need, size_t size, int align);
    void* AllocateInPiece(ThreadPiece& piece, size_t need, size_t size, int align);
    bool ReservePiece(ThreadPiece& piece);
    void LeavePiece(ThreadPiece& piece);
    static void* Finish(char* start, size_t size, int align, uint64_t blockBits, int frame);
    // Takes count live allocations off the block, and makes it current when
    // that empties it while no block is.
    void DropLive(int index, uint32_t count);

    BlockRecord* m_Blocks = nullptr;
    void* m_BlocksMemory = nullptr;
    int m_BlockSize;
    int m_MaxBlocks;
    bool m_ThreadPieces = false;
    Mutex m_Mutex;
    OverflowLink* m_OverflowHead = nullptr; // under m_Mutex
    alignas(64) std::atomic<int> m_CurrentBlock{-1};
    alignas(64) std::atomic<int> m_BlockCount{0};
    alignas(64) std::atomic<int> m_OverflowCount{0};
    alignas(64) std::atomic<int> m_FrameIndex{0};
    alignas(64) std::atomic<int> m_FrameCounts[4] = {};
};
