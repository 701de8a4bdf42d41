/*
 * Serves short-lived memory by bumping a byte count inside a few large blocks and counting live
 * allocations per block; a block starts over once nothing in it is live. Each block packs both
 * counts into one atomic word, so a single add reserves a range and keeps the block from being
 * reset. Allocate tries the calling thread's piece, then the current block, and goes to the memory
 * manager when no block can serve. Deallocate reads the tag before the pointer to choose the
 * matching way back. The mutex guards only the change of block and the overflow list.
 */
#include "runtime/foundation/allocators/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>

#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

// Each allocation is preceded by 16 bytes: its size, then a tag word with the
// block index (bits 0-7), the overflow bit (8), the distance from the reserved
// range to the user pointer (9-31), a marker (32-59) and the frame index (60-63).
namespace
{
// Both markers fit the 28 bits that MarkerOf extracts. A free swaps one for the other, so a second
// free of the same pointer fails the live check as long as the header has not been overwritten.
constexpr uint64_t kLiveMarker = 0xD06F00D;
constexpr uint64_t kFreedMarker = 0xDCDCDCD;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;

struct Header
{
    uint64_t size;
    uint64_t tag;
};

// Valid only for pointers that Finish returned, which places the header directly below the user
// pointer.
Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - sizeof(Header));
}

uint64_t MarkerOf(uint64_t tag)
{
    return (tag >> 32) & 0xFFFFFFF;
}

// The smallest reservation an allocation makes (1 byte, alignment 16, 15
// bytes of header room): a piece can hold at most this many.
constexpr uint32_t kSmallestNeed = 32;
// Larger requests take the shared path, so that a piece serves many.
constexpr size_t kLargestPieceNeed = ThreadsafeLinearAllocator::kThreadPieceBytes / 8;
} // namespace

// The calling thread's piece of one block (of the instance with pieces on).
// Plain data, so that it stays readable after the thread's destructors ran;
// once ended, the thread takes the shared path.
struct ThreadsafeLinearAllocator::ThreadPiece
{
    ThreadsafeLinearAllocator* owner; // null while it holds none
    // Index of the block the piece was cut from; it goes into the tag of each allocation made
    // here.
    int block;
    // The frame index at reservation time. Allocations from the piece carry this frame even if the
    // index has moved on since, so that each later decrement hits the counter that the reservation
    // raised.
    int frame;
    char* begin;
    char* cursor;
    char* end;
    // Already included in the block's live count and in the frame counter, so handing one out or
    // taking one back on this thread touches no shared counter.
    uint32_t credits;     // live allocations reserved, not handed out
    // Frees made by other threads do not lower this, so after one of those the cursor no longer
    // rewinds and the piece is used up and replaced.
    uint32_t outstanding; // handed out, not yet freed by this thread
    bool ended;
};

// Constant initialisation and a trivial destructor let the fast paths read the piece without an
// initialisation check.
constinit thread_local ThreadsafeLinearAllocator::ThreadPiece ThreadsafeLinearAllocator::s_Piece = {};
constinit std::atomic<ThreadsafeLinearAllocator*> ThreadsafeLinearAllocator::s_LabelInstance{nullptr};

namespace
{
// Gives the piece back when the thread ends; armed with the first piece.
struct ThreadPieceGuard
{
    bool armed = false;
    ~ThreadPieceGuard() { ThreadsafeLinearAllocator::EndThreadPiece(); }
};

thread_local ThreadPieceGuard t_ThreadPieceGuard;
} // namespace

// Runs from the guard's destructor. Setting ended last stops later thread-local destructors that
// still allocate from reserving a new piece, which nobody would give back.
void ThreadsafeLinearAllocator::EndThreadPiece()
{
    if (s_Piece.owner != nullptr)
        s_Piece.owner->LeavePiece(s_Piece);
    s_Piece.ended = true;
}

// The first block is made here and the others on demand. The extra record in the zeroed allocation
// absorbs the shift of up to alignof(BlockRecord) - 1 bytes that aligning by hand causes.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks)
{
    // Block records sit on their own cache lines: the memory is aligned by hand.
    m_BlocksMemory = LowLevelAllocator::CallocChecked(size_t(maxBlocks) + 1, sizeof(BlockRecord));
    if (m_BlocksMemory != nullptr)
    {
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_BlocksMemory) + alignof(BlockRecord) - 1) &
                            ~uintptr_t(alignof(BlockRecord) - 1);
        m_Blocks = new (reinterpret_cast<void*>(aligned)) BlockRecord[maxBlocks]();
    }
    AddBookkeeping(sizeof(BlockRecord) * size_t(maxBlocks + 1));
    char* first =
        m_Blocks != nullptr ? static_cast<char*>(LowLevelAllocator::Malloc(size_t(blockSize))) : nullptr;
    if (first != nullptr)
    {
        m_Blocks[0].memory.store(first, std::memory_order_relaxed);
        m_BlockCount.store(1, std::memory_order_relaxed);
        // Stored last with release, so a thread that reads index 0 with acquire also sees the
        // block's memory.
        m_CurrentBlock.store(0, std::memory_order_release);
    }
}

// Only the destroying thread's piece is detached here. Other threads must have given up theirs
// before, because a piece's owner pointer is followed when its thread ends.
ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    ThreadsafeLinearAllocator* self = this;
    // Clears the published instance only if it is this one; another instance published since stays
    // in place.
    s_LabelInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    if (s_Piece.owner == this)
        s_Piece.owner = nullptr;
    if (m_Blocks == nullptr)
        return;
    for (int i = 0; i < m_BlockCount.load(); ++i)
        LowLevelAllocator::Free(m_Blocks[i].memory.load());
    LowLevelAllocator::Free(m_BlocksMemory);
}

void ThreadsafeLinearAllocator::EnableThreadPieces()
{
    m_ThreadPieces = true;
}

// Chooses the instance that the two label routines serve; they turn down a piece that belongs to
// any other.
void ThreadsafeLinearAllocator::PublishLabelInstance(ThreadsafeLinearAllocator* instance)
{
    s_LabelInstance.store(instance, std::memory_order_release);
}

// The piece's own part of AllocateInPiece, for the one alignment whose header
// room is a constant: a request of no bytes takes the whole routine, which
// makes it one byte, so that sizes stay as Allocate records them.
void* ThreadsafeLinearAllocator::AllocateInLabelPiece(size_t size)
{
    constexpr size_t kRoom = 16 + 15;
    ThreadPiece& piece = s_Piece;
    // For size 0 the subtraction wraps to the largest value, so one comparison refuses both empty
    // and too large requests. What passes has size + 31 <= kLargestPieceNeed, the same limit
    // Allocate applies.
    if (size - 1 >= kLargestPieceNeed - kRoom || piece.owner == nullptr ||
        piece.owner != s_LabelInstance.load(std::memory_order_acquire))
        return nullptr;
    size_t need = size + kRoom;
    if (piece.credits == 0 || size_t(piece.end - piece.cursor) < need)
        return nullptr;
    char* start = piece.cursor;
    piece.cursor += need;
    --piece.credits;
    ++piece.outstanding;
    return Finish(start, size, 16, uint64_t(piece.block), piece.frame);
}

// Returns false without changing anything when the pointer is not a live one from this thread's
// piece, so the caller can fall back to the full Deallocate, which also reports bad pointers.
bool ThreadsafeLinearAllocator::DeallocateInLabelPiece(void* ptr)
{
    ThreadPiece& piece = s_Piece;
    if (piece.owner == nullptr || ptr < piece.begin || ptr >= piece.end ||
        piece.owner != s_LabelInstance.load(std::memory_order_acquire))
        return false;
    Header* header = HeaderOf(ptr);
    uint64_t tag = header->tag;
    if (MarkerOf(tag) != kLiveMarker)
        return false;
    header->tag = (tag & ~(uint64_t(0xFFFFFFF) << 32)) | (kFreedMarker << 32);
    ++piece.credits;
    // Once everything handed out is back on this thread, no live data is left in the piece and its
    // bytes can be used again from the start.
    if (--piece.outstanding == 0)
        piece.cursor = piece.begin;
    return true;
}

void ThreadsafeLinearAllocator::ReleaseThreadPiece()
{
    if (s_Piece.owner == this)
        LeavePiece(s_Piece);
}

// Reserves the bytes and the live counts for a whole piece with one atomic add, so later
// allocations from it need no shared write. The unused credits keep the block's live count above
// zero, which prevents a reset underneath the piece.
bool ThreadsafeLinearAllocator::ReservePiece(ThreadPiece& piece)
{
    constexpr uint32_t kCredits = uint32_t(kThreadPieceBytes) / kSmallestNeed;
    constexpr uint64_t kReservation = kLiveOne * kCredits + uint64_t(kThreadPieceBytes);
    for (;;)
    {
        int index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return false;
        BlockRecord& block = m_Blocks[index];
        uint64_t after = block.state.fetch_add(kReservation, std::memory_order_acq_rel) + kReservation;
        // The low 32 bits hold the used bytes. Comparing them unsigned makes a count beyond the
        // int range read as too large rather than negative.
        if (uint64_t(uint32_t(after)) <= uint64_t(m_BlockSize))
        {
            int frame = m_FrameIndex.load(std::memory_order_relaxed);
            m_FrameCounts[frame].fetch_add(int(kCredits), std::memory_order_relaxed);
            char* begin = block.memory.load(std::memory_order_acquire) + (UsedOf(after) - kThreadPieceBytes);
            piece.owner = this;
            piece.block = index;
            piece.frame = frame;
            piece.begin = piece.cursor = begin;
            piece.end = begin + kThreadPieceBytes;
            piece.credits = kCredits;
            piece.outstanding = 0;
            return true;
        }
        // Only the live counts are taken back. The added bytes stay, so the block keeps reading as
        // full until a reset sets the whole word to 0; subtracting them could hand a range out
        // twice.
        block.state.fetch_sub(kLiveOne * kCredits, std::memory_order_acq_rel);
        SelectAnotherBlock(index);
    }
}

// Gives back only the credits not in use. With 100 reserved and 3 still handed out, 97 are dropped
// here, and the other 3 leave the block one by one through Deallocate.
void ThreadsafeLinearAllocator::LeavePiece(ThreadPiece& piece)
{
    uint32_t unused = piece.credits;
    int block = piece.block;
    int frame = piece.frame;
    piece.owner = nullptr;
    piece.credits = piece.outstanding = 0;
    if (unused == 0)
        return;
    m_FrameCounts[frame].fetch_sub(int(unused), std::memory_order_relaxed);
    DropLive(block, unused);
}

// Returns null when no piece can be had, and Allocate then goes on to the shared path. A used-up
// piece is left before the next is reserved, so a thread never holds the credits of two.
void* ThreadsafeLinearAllocator::AllocateInPiece(ThreadPiece& piece, size_t need, size_t size, int align)
{
    if (piece.owner != this)
    {
        // A thread keeps one piece: while it holds another instance's, this
        // one serves it on the shared path.
        if (piece.owner != nullptr || piece.ended || !ReservePiece(piece))
            return nullptr;
        // The write matters, not the value: touching the guard on this thread is what registers
        // its destructor, which returns the piece at thread exit.
        t_ThreadPieceGuard.armed = true;
    }
    else if (piece.credits == 0 || size_t(piece.end - piece.cursor) < need)
    {
        LeavePiece(piece);
        if (!ReservePiece(piece))
            return nullptr;
    }
    char* start = piece.cursor;
    piece.cursor += need;
    --piece.credits;
    ++piece.outstanding;
    return Finish(start, size, align, uint64_t(piece.block), piece.frame);
}

// Called by a thread that found block current full. It prefers an idle block, then makes a new
// one, and finally sets the index to -1, which sends shared requests to overflow until DropLive
// brings a block back.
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
            // The order matters: memory is stored before the count is raised, and the count before
            // the block becomes current, so readers that go by either index never meet a null
            // block.
            m_Blocks[count].memory.store(memory, std::memory_order_release);
            m_BlockCount.store(count + 1, std::memory_order_release);
            m_CurrentBlock.compare_exchange_strong(current, count, std::memory_order_acq_rel);
            return;
        }
    }
    m_CurrentBlock.compare_exchange_strong(current, -1, std::memory_order_acq_rel);
}

// Places the user pointer at the first multiple of align that leaves at least 16 bytes for the
// header; align must be a power of two. With align 16, start 0x1000 gives 0x1010 (distance 16) and
// start 0x1001 gives 0x1020 (distance 31), hence the align + 15 bytes of room in need.
void* ThreadsafeLinearAllocator::Finish(char* start, size_t size, int align, uint64_t blockBits, int frame)
{
    uintptr_t user = (reinterpret_cast<uintptr_t>(start) + uintptr_t(align) + 15) & ~uintptr_t(align - 1);
    uint64_t distance = user - reinterpret_cast<uintptr_t>(start);
    Header* header = HeaderOf(reinterpret_cast<void*>(user));
    header->size = size;
    // Block 2 at distance 16 gives the low bits 0x2002. The distance must stay below 8388608 to
    // fit its 23 bits, or it would run into the marker.
    header->tag = blockBits | (distance << 9) | (kLiveMarker << 32) | (uint64_t(frame) << 60);
    return reinterpret_cast<void*>(user);
}

// Lays out the link, then padding, header and user bytes in one memory manager allocation.
// Overflow allocations raise the frame counter but no block's live count.
void* ThreadsafeLinearAllocator::AllocateOverflow(size_t need, size_t size, int align)
{
    if (need > SIZE_MAX - sizeof(OverflowLink))
        return nullptr;
    // Raised before the link is listed and lowered only after it is unlinked and freed, so a count
    // of zero lets Contains skip the mutex.
    m_OverflowCount.fetch_add(1, std::memory_order_acq_rel);
    auto* link = static_cast<OverflowLink*>(
        LabelledAlloc(kMemTempOverflow, need + sizeof(OverflowLink), kDefaultMemAlignment, 0, "", __LINE__));
    if (link == nullptr)
    {
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    int frame = m_FrameIndex.load(std::memory_order_relaxed);
    m_FrameCounts[frame].fetch_add(1, std::memory_order_relaxed);
    void* user = Finish(reinterpret_cast<char*>(link + 1), size, align, kOverflowBit, frame);
    link->user = user;
    link->prev = nullptr;
    AutoLock lock(m_Mutex);
    link->next = m_OverflowHead;
    if (m_OverflowHead != nullptr)
        m_OverflowHead->prev = link;
    m_OverflowHead = link;
    return user;
}

// Each add gives its thread a range of its own: with 100 bytes used and a need of 47 the word goes
// to 147, and the range starts at 147 - 47 = 100. A failed try moves to another block and repeats.
void* ThreadsafeLinearAllocator::AllocateShared(size_t need, size_t size, int align)
{
    for (;;)
    {
        int index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return AllocateOverflow(need, size, align);
        BlockRecord& block = m_Blocks[index];
        uint64_t after = block.state.fetch_add(kLiveOne + need, std::memory_order_acq_rel) + kLiveOne + need;
        if (uint64_t(uint32_t(after)) <= uint64_t(m_BlockSize))
        {
            int frame = m_FrameIndex.load(std::memory_order_relaxed);
            m_FrameCounts[frame].fetch_add(1, std::memory_order_relaxed);
            return Finish(block.memory.load(std::memory_order_acquire) + (UsedOf(after) - int32_t(need)),
                          size, align, uint64_t(index), frame);
        }
        block.state.fetch_sub(kLiveOne, std::memory_order_acq_rel);
        SelectAnotherBlock(index);
    }
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int align)
{
    if (align < 16)
        align = 16;
    size_t need = size + size_t(align) + 15;
    if (need < size)
        return nullptr; // no block has room for it: the wrapped need would give a short one
    // Larger needs would never fit, and retrying them would mark one block after another as full.
    if (need >= size_t(m_BlockSize))
        return AllocateOverflow(need, size, align);
    if (m_ThreadPieces && need <= kLargestPieceNeed)
        if (void* ptr = AllocateInPiece(s_Piece, need, size, align))
            return ptr;
    return AllocateShared(need, size, align);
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
    uint64_t distance = (tag >> 9) & 0x7FFFFF;
    if (tag & kOverflowBit)
    {
        m_FrameCounts[tag >> 60].fetch_sub(1, std::memory_order_relaxed);
        // Stepping back by the distance gives the start passed to Finish, which lies directly
        // after the link; one link further back is the allocation to free.
        auto* link = reinterpret_cast<OverflowLink*>(static_cast<char*>(ptr) - distance) - 1;
        {
            // The link leaves the list under the mutex before its memory is freed, so a walk in
            // Contains cannot reach freed memory.
            AutoLock lock(m_Mutex);
            (link->prev != nullptr ? link->prev->next : m_OverflowHead) = link->next;
            if (link->next != nullptr)
                link->next->prev = link->prev;
        }
        LabelledFree(kMemTempOverflow, link);
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    int index = int(tag & 0xFF);
    if (m_ThreadPieces)
    {
        // From the calling thread's own piece: the allocation's count returns
        // to the piece, and once all it handed out are back it starts over.
        ThreadPiece& piece = s_Piece;
        // The frame counter stays as it is here, because the returned credit still counts in it
        // until LeavePiece subtracts it.
        if (piece.owner == this && piece.block == index && ptr >= piece.begin && ptr < piece.end)
        {
            ++piece.credits;
            if (--piece.outstanding == 0)
                piece.cursor = piece.begin;
            return;
        }
    }
    m_FrameCounts[tag >> 60].fetch_sub(1, std::memory_order_relaxed);
    DropLive(index, 1);
}

// Takes count live allocations off a block. If that empties it while no block is current, the
// block is rewound and made current again; otherwise it waits for SelectAnotherBlock to find it.
void ThreadsafeLinearAllocator::DropLive(int index, uint32_t count)
{
    BlockRecord& block = m_Blocks[index];
    uint64_t change = kLiveOne * count;
    uint64_t state = block.state.fetch_sub(change, std::memory_order_acq_rel) - change;
    if (LiveOf(state) != 0 || m_CurrentBlock.load(std::memory_order_acquire) != -1)
        return;
    AutoLock lock(m_Mutex);
    // Checked again under the mutex, since another thread may have chosen a block in the meantime.
    if (m_CurrentBlock.load(std::memory_order_acquire) != -1)
        return;
    state = block.state.load(std::memory_order_acquire);
    // Fails if an allocation slipped in after the load, in which case the block is in use and must
    // not be rewound.
    if (LiveOf(state) == 0 && block.state.compare_exchange_strong(state, 0, std::memory_order_acq_rel))
        m_CurrentBlock.store(index, std::memory_order_release);
}

// Answers true even when Deallocate reports the pointer as invalid, so the result says nothing
// about ownership.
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
    // A block that is large enough and suitably aligned is kept as it is. The header keeps the old
    // size, so GetPtrSize still answers that after shrinking.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(ptr) & uintptr_t(align - 1)) == 0)
        return ptr;
    void* fresh = Allocate(size, align);
    // On failure the old allocation stays live and unchanged, and still belongs to the caller.
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
}

// Inside a block any address counts, whether allocated or not. For overflow allocations only the
// exact user pointer matches.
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
    if (m_OverflowCount.load(std::memory_order_acquire) == 0)
        return false;
    AutoLock lock(m_Mutex);
    for (const OverflowLink* link = m_OverflowHead; link != nullptr; link = link->next)
        if (link->user == ptr)
            return true;
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr)
{
    return size_t(HeaderOf(ptr)->size);
}

// Counts whole reservations, so a thread's piece adds all its bytes however few are handed out.
// Blocks with nothing live count as zero although their used bytes remain until a reset, and
// overflow allocations are left out.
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

// Blocks are freed only by the destructor, so this never falls during the allocator's life;
// overflow memory is not included.
size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return size_t(m_BlockCount.load(std::memory_order_acquire)) * size_t(m_BlockSize);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    // Must come before the leak check below, or this thread's unused credits would be reported as
    // remaining allocations.
    if (cleanup)
        ReleaseThreadPiece();
    int frame = m_FrameIndex.load(std::memory_order_relaxed);
    // Clears the slot before the one being left: leaving frame 0 clears slot 3 and moves to 1, and
    // leaving frame 1 clears slot 0. The counts of a frame thus outlast the next frame.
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
