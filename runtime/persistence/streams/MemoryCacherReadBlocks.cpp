/*
 * Finds a block by its index in the caller's pointer table and returns that pointer, so a lock
 * copies nothing. DirectRead walks the same blocks through LockCacheBlock and gathers the parts
 * that overlap the request.
 */
#include "runtime/persistence/streams/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, int32_t length, uint64_t blockSize)
    : m_Blocks(blocks), m_Length(length > 0 ? uint64_t(length) : 0), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end)
{
    uint64_t offset = uint64_t(block) * m_BlockSize;
    if (block < 0 || offset >= m_Length)
    {
        start = nullptr;
        end = nullptr;
        return;
    }
    start = m_Blocks[block];
    end = start + std::min(m_BlockSize, m_Length - offset);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Cleared first, so bytes past the data stay zero when the loop stops early.
    std::memset(out, 0, size);
    if (size == 0)
        return;
    uint64_t end = position + size;
    // The last block is taken from end - 1: reading 200 to 512 with 256-byte blocks visits blocks
    // 0 and 1 and leaves 2 alone. In block 1 the copy starts at output byte 56.
    for (uint64_t block = position / m_BlockSize; block <= (end - 1) / m_BlockSize; ++block)
    {
        uint8_t* start;
        uint8_t* blockEnd;
        LockCacheBlock(int32_t(block), start, blockEnd);
        if (start == nullptr)
            break;
        uint64_t blockBase = block * m_BlockSize;
        uint64_t from = std::max(position, blockBase);
        uint64_t to = std::min(end, blockBase + uint64_t(blockEnd - start));
        if (to > from)
            std::memcpy(out + (from - position), start + (from - blockBase), to - from);
        UnlockCacheBlock(int32_t(block));
    }
}
