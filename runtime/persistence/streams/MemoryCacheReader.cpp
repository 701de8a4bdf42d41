/*
 * Hands out pointers straight into the borrowed array, so locking a block copies nothing and the
 * array has to outlive the bounds. DirectRead copies what exists and fills the rest of the request
 * with zeros.
 */
#include "runtime/persistence/streams/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // The stream reader checks bounds first; clamp anyway so a direct caller
    // can never copy from outside the array.
    if (position >= m_Size)
    {
        std::memset(destination, 0, size);
        return;
    }
    uint64_t available = std::min(size, m_Size - position);
    std::memcpy(destination, m_Data + position, available);
    if (available < size)
        std::memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
}

void MemoryCacheReader::LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end)
{
    uint64_t offset = uint64_t(block) * kBlockSize;
    if (block >= 0 && offset < m_Size)
    {
        start = const_cast<uint8_t*>(m_Data) + offset;
        // The last block may be short: of 600 bytes, block 2 covers 512 to 600, which is 88 bytes.
        end = start + std::min(kBlockSize, m_Size - offset);
    }
    else
    {
        start = nullptr;
        end = nullptr;
    }
    // Null bounds count as a lock too, so each lock pairs with one unlock.
    ++m_LockCount;
}

void MemoryCacheReader::UnlockCacheBlock(int32_t)
{
    --m_LockCount;
}
