/*
 * Runs a heap inside one memory range, laid out as a row of blocks whose headers hold a size and a
 * link to the left neighbour. Free blocks also hang in lists by size class, and the bitmaps mirror
 * which lists are non-empty. Allocation takes a block off its list and gives back the part it does
 * not need; freeing merges a block with its free neighbours and lists the result. Between calls no
 * two free blocks touch, and lists, bitmaps and free flags agree.
 */
#include "platform/tlsf/Tlsf.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr size_t kAlign = 16;
constexpr size_t kHeaderSize = 16; // size word + previous physical block
constexpr size_t kMinPayload = 16; // room for the two free-list links
constexpr size_t kMinSplit = kHeaderSize + kMinPayload;
constexpr int kSecondLevelLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
constexpr int kSmallLog2 = kSecondLevelLog2 + 4; // below 512 bytes the classes are 16 bytes apart
constexpr size_t kSmallLimit = size_t(1) << kSmallLog2;
// Level 0 takes all sizes below 512, and each power of two from 2^9 to 2^31 has a level of its
// own: 1 + 23 = 24.
constexpr int kFirstLevelCount = 32 - kSmallLog2 + 1; // block sizes below 4 GiB
constexpr size_t kMaxBlockSize = (size_t(1) << 32) - kAlign;

constexpr uint64_t kFreeBit = 1;
constexpr uint64_t kSizeMask = ~uint64_t(kAlign - 1);

// A block as it sits in the pool: the header, then the payload. The two list
// links exist only while the block is free (they are its first payload bytes).
struct Block
{
    // Payload bytes, without the header. Sizes are multiples of 16, so the low four bits are spare
    // and bit 0 holds the free flag.
    uint64_t sizeAndFlags;
    // Null for the first block of the pool. TlsfFree uses it to merge leftwards without a search,
    // so a split or merge must also update it in the block that follows.
    Block* prevPhys;
    Block* nextFree;
    Block* prevFree;

    size_t Size() const { return size_t(sizeAndFlags & kSizeMask); }
    bool IsFree() const { return (sizeAndFlags & kFreeBit) != 0; }
    // Keeps the flag bits, so a header laid over old payload bytes must be zeroed first.
    void SetSize(size_t size) { sizeAndFlags = uint64_t(size) | (sizeAndFlags & ~kSizeMask); }
    void SetFree(bool free) { sizeAndFlags = free ? (sizeAndFlags | kFreeBit) : (sizeAndFlags & ~kFreeBit); }
    char* Payload() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    Block* NextPhys() { return reinterpret_cast<Block*>(Payload() + Size()); }
};

Block* BlockFromPayload(const void* ptr)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
}

// The value must not be 0, for which the builtin is undefined.
int HighestBit(size_t value)
{
    return 63 - __builtin_clzll(uint64_t(value));
}

int LowestBit(uint32_t value)
{
    return __builtin_ctz(value);
}

size_t RoundUp(size_t value, size_t align)
{
    return (value + align - 1) & ~(align - 1);
}

// From 512 up, the top bit picks the first level and the next five bits the second; the XOR strips
// the top bit. For 800 the top bit is 9, so the first level is 1, and 800 >> 4 = 50, 50 ^ 32 = 18,
// the class of 800 to 815.
void Classify(size_t size, int& firstLevel, int& secondLevel)
{
    if (size < kSmallLimit)
    {
        firstLevel = 0;
        secondLevel = int(size / kAlign);
        return;
    }
    int high = HighestBit(size);
    firstLevel = high - kSmallLog2 + 1;
    secondLevel = int(size >> (high - kSecondLevelLog2)) ^ kSecondLevelCount;
}

// The class whose every block is at least size bytes.
void ClassifyForSearch(size_t size, int& firstLevel, int& secondLevel)
{
    // Moves a size inside a class up to the next class, since its own may hold smaller blocks.
    // 1040 becomes 1071 and lands in the class that starts at 1056, because the one below starts
    // at 1024. Classes under 512 hold a single size each and need no rounding.
    if (size >= kSmallLimit)
        size += (size_t(1) << (HighestBit(size) - kSecondLevelLog2)) - 1;
    Classify(size, firstLevel, secondLevel);
}
} // namespace

struct TlsfHeap
{
    uint32_t firstLevelMap;
    uint32_t secondLevelMap[kFirstLevelCount];
    Block* lists[kFirstLevelCount][kSecondLevelCount];
    char* poolStart;
    size_t poolBytes;
};

namespace
{
// The class follows from the size, so the size must be final before this call.
void InsertFree(TlsfHeap* heap, Block* block)
{
    int fl, sl;
    Classify(block->Size(), fl, sl);
    Block* head = heap->lists[fl][sl];
    block->nextFree = head;
    block->prevFree = nullptr;
    if (head != nullptr)
        head->prevFree = block;
    heap->lists[fl][sl] = block;
    heap->firstLevelMap |= 1u << fl;
    heap->secondLevelMap[fl] |= 1u << sl;
    block->SetFree(true);
}

// Must run while the block still has the size it was inserted with; after a resize, Classify could
// pick another list and the wrong bits.
void RemoveFree(TlsfHeap* heap, Block* block)
{
    int fl, sl;
    Classify(block->Size(), fl, sl);
    if (block->prevFree != nullptr)
        block->prevFree->nextFree = block->nextFree;
    else
        heap->lists[fl][sl] = block->nextFree;
    if (block->nextFree != nullptr)
        block->nextFree->prevFree = block->prevFree;
    if (heap->lists[fl][sl] == nullptr)
    {
        heap->secondLevelMap[fl] &= ~(1u << sl);
        if (heap->secondLevelMap[fl] == 0)
            heap->firstLevelMap &= ~(1u << fl);
    }
    block->SetFree(false);
}

Block* FindFree(TlsfHeap* heap, size_t size)
{
    int fl, sl;
    ClassifyForSearch(size, fl, sl);
    // Rounding up a size just under 4 GiB can reach 2^32, one level past the table.
    if (fl >= kFirstLevelCount)
        return nullptr;
    // Masks off the classes below sl. If none is left here, every class of a higher first level is
    // large enough, so its lowest set bit is the closest fit.
    uint32_t secondMap = heap->secondLevelMap[fl] & (~0u << sl);
    if (secondMap == 0)
    {
        uint32_t firstMap = fl + 1 < 32 ? heap->firstLevelMap & (~0u << (fl + 1)) : 0;
        if (firstMap == 0)
            return nullptr;
        fl = LowestBit(firstMap);
        secondMap = heap->secondLevelMap[fl];
    }
    return heap->lists[fl][LowestBit(secondMap)];
}

// Cuts the tail beyond size off a used block and returns it to the free lists,
// merged with a free right neighbour.
void TrimTail(TlsfHeap* heap, Block* block, size_t size)
{
    // The tail must hold a header and 16 payload bytes. Cutting 112 to 64 leaves a tail of 112 -
    // 64 - 16 = 32; a block of 80 cut to 64 could not hold one and stays whole.
    if (block->Size() < size + kMinSplit)
        return;
    size_t rest = block->Size() - size - kHeaderSize;
    block->SetSize(size);
    Block* tail = block->NextPhys();
    tail->sizeAndFlags = 0;
    tail->SetSize(rest);
    tail->prevPhys = block;
    Block* after = tail->NextPhys();
    if (after->IsFree())
    {
        RemoveFree(heap, after);
        tail->SetSize(tail->Size() + kHeaderSize + after->Size());
        after = tail->NextPhys();
    }
    after->prevPhys = tail;
    InsertFree(heap, tail);
}

size_t NormalizeSize(size_t size)
{
    // 0 becomes 16 and 17 becomes 32. Callers refuse sizes above kMaxBlockSize beforehand, and
    // that limit is a multiple of 16, so rounding cannot pass it.
    size = RoundUp(size == 0 ? 1 : size, kAlign);
    return size < kMinPayload ? kMinPayload : size;
}
} // namespace

size_t TlsfOverhead()
{
    return RoundUp(sizeof(TlsfHeap), kAlign) + kAlign + 2 * kHeaderSize;
}

TlsfHeap* TlsfCreate(void* memory, size_t bytes)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    uintptr_t aligned = RoundUp(start, kAlign);
    // This minimum also keeps the subtractions below from wrapping: with 15 bytes lost to
    // alignment, at least 49 remain after the control data, which round down to 48, enough for two
    // headers and a 16-byte payload.
    if (memory == nullptr || bytes < TlsfOverhead() + kMinPayload)
        return nullptr;
    size_t usable = bytes - (aligned - start);
    size_t controlSize = RoundUp(sizeof(TlsfHeap), kAlign);
    size_t poolBytes = (usable - controlSize) & kSizeMask;
    if (poolBytes - 2 * kHeaderSize > kMaxBlockSize)
        return nullptr;

    TlsfHeap* heap = reinterpret_cast<TlsfHeap*>(aligned);
    std::memset(heap, 0, sizeof(TlsfHeap));
    heap->poolStart = reinterpret_cast<char*>(aligned) + controlSize;
    heap->poolBytes = poolBytes;

    Block* first = reinterpret_cast<Block*>(heap->poolStart);
    first->sizeAndFlags = 0;
    first->SetSize(poolBytes - 2 * kHeaderSize);
    first->prevPhys = nullptr;
    Block* sentinel = first->NextPhys();
    sentinel->sizeAndFlags = 0; // size 0, used: stops every merge at the end
    sentinel->prevPhys = first;
    InsertFree(heap, first);
    return heap;
}

void TlsfDestroy(TlsfHeap*) {}

void* TlsfAllocateAligned(TlsfHeap* heap, size_t align, size_t size)
{
    if (size > kMaxBlockSize)
        return nullptr;
    size = NormalizeSize(size);
    if (align < kAlign)
        align = kAlign;
    if ((align & (align - 1)) != 0 || align > kMaxBlockSize)
        return nullptr;

    // An over-aligned request needs room for a leading free block before the
    // aligned payload: at most align + 16 bytes, and never a gap too small to
    // hold a block of its own.
    size_t search = align > kAlign ? size + align + kMinSplit : size;
    if (search > kMaxBlockSize)
        return nullptr;
    Block* block = FindFree(heap, search);
    if (block == nullptr)
        return nullptr;
    RemoveFree(heap, block);

    if (align > kAlign)
    {
        uintptr_t payload = reinterpret_cast<uintptr_t>(block->Payload());
        uintptr_t target = RoundUp(payload, align);
        // With align 64 and a payload 16 bytes short of a boundary, the gap cannot hold a block,
        // so the target moves to the following boundary, 80 bytes away.
        if (target != payload && target - payload < kMinSplit)
            target = RoundUp(payload + kMinSplit, align);
        size_t gap = target - payload;
        if (gap != 0)
        {
            Block* lead = block;
            Block* moved = reinterpret_cast<Block*>(target - kHeaderSize);
            moved->sizeAndFlags = 0;
            // Needs the full size of lead, so it must come before lead is shrunk.
            moved->SetSize(lead->Size() - gap);
            moved->prevPhys = lead;
            moved->NextPhys()->prevPhys = moved;
            lead->SetSize(gap - kHeaderSize);
            InsertFree(heap, lead); // its left neighbour is used: free blocks never touch
            block = moved;
        }
    }
    TrimTail(heap, block, size);
    return block->Payload();
}

// Merges before inserting, which restores the rule that free blocks never touch. Each neighbour
// leaves its list before its size changes or its header is absorbed. Freeing 64 bytes between free
// blocks of 32 and 48 gives 32 + 16 + 64 + 16 + 48 = 176.
void TlsfFree(TlsfHeap* heap, void* ptr)
{
    if (ptr == nullptr)
        return;
    Block* block = BlockFromPayload(ptr);
    Block* prev = block->prevPhys;
    if (prev != nullptr && prev->IsFree())
    {
        RemoveFree(heap, prev);
        prev->SetSize(prev->Size() + kHeaderSize + block->Size());
        block = prev;
    }
    Block* next = block->NextPhys();
    if (next->IsFree())
    {
        RemoveFree(heap, next);
        block->SetSize(block->Size() + kHeaderSize + next->Size());
        next = block->NextPhys();
    }
    next->prevPhys = block;
    InsertFree(heap, block);
}

void* TlsfReallocateAligned(TlsfHeap* heap, void* ptr, size_t align, size_t size)
{
    if (ptr == nullptr)
        return TlsfAllocateAligned(heap, align, size);
    if (size == 0)
    {
        TlsfFree(heap, ptr);
        return nullptr;
    }
    if (size > kMaxBlockSize)
        return nullptr;
    if (align < kAlign)
        align = kAlign;
    size_t wanted = NormalizeSize(size);
    Block* block = BlockFromPayload(ptr);
    size_t current = block->Size();
    // Only a pointer that already meets align can stay; otherwise the data moves even when it
    // shrinks.
    if ((reinterpret_cast<uintptr_t>(ptr) & (align - 1)) == 0)
    {
        if (wanted <= current)
        {
            TrimTail(heap, block, wanted);
            return ptr;
        }
        Block* next = block->NextPhys();
        if (next->IsFree() && current + kHeaderSize + next->Size() >= wanted)
        {
            RemoveFree(heap, next);
            block->SetSize(current + kHeaderSize + next->Size());
            // The block after the absorbed one still links to the header that vanished, and
            // TrimTail mends that only when it splits.
            block->NextPhys()->prevPhys = block;
            TrimTail(heap, block, wanted);
            return ptr;
        }
    }
    // The old block is freed only after the copy, so a failed allocation leaves its data intact.
    void* fresh = TlsfAllocateAligned(heap, align, size);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, ptr, current < size ? current : size);
    TlsfFree(heap, ptr);
    return fresh;
}

size_t TlsfBlockSize(const void* ptr)
{
    return ptr == nullptr ? 0 : BlockFromPayload(ptr)->Size();
}

// The first pass compares each list with its bits, classes and flags. The second follows the sizes
// in address order and must land exactly on the sentinel, so a wrong size shows up there.
bool TlsfCheck(const TlsfHeap* heap)
{
    for (int fl = 0; fl < kFirstLevelCount; ++fl)
    {
        bool firstBit = (heap->firstLevelMap >> fl) & 1;
        if (firstBit != (heap->secondLevelMap[fl] != 0))
            return false;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
        {
            Block* head = heap->lists[fl][sl];
            bool secondBit = (heap->secondLevelMap[fl] >> sl) & 1;
            if (secondBit != (head != nullptr))
                return false;
            Block* prev = nullptr;
            for (Block* b = head; b != nullptr; b = b->nextFree)
            {
                int f, s;
                Classify(b->Size(), f, s);
                if (!b->IsFree() || b->prevFree != prev || f != fl || s != sl)
                    return false;
                if (b->NextPhys()->IsFree() || (b->prevPhys != nullptr && b->prevPhys->IsFree()))
                    return false;
                prev = b;
            }
        }
    }
    Block* prev = nullptr;
    Block* b = reinterpret_cast<Block*>(heap->poolStart);
    char* end = heap->poolStart + heap->poolBytes - kHeaderSize;
    while (reinterpret_cast<char*>(b) < end)
    {
        if (b->prevPhys != prev || (prev != nullptr && prev->IsFree() && b->IsFree()))
            return false;
        prev = b;
        b = b->NextPhys();
    }
    return reinterpret_cast<char*>(b) == end && b->Size() == 0 && !b->IsFree() && b->prevPhys == prev;
}

void TlsfWalk(const TlsfHeap* heap, TlsfWalker visit, void* user)
{
    Block* b = reinterpret_cast<Block*>(heap->poolStart);
    char* end = heap->poolStart + heap->poolBytes - kHeaderSize;
    while (reinterpret_cast<char*>(b) < end)
    {
        // The next block is found from this header after visit returns, so visit must not allocate
        // or free in this heap.
        visit(b->Payload(), b->Size(), !b->IsFree(), user);
        b = b->NextPhys();
    }
}
