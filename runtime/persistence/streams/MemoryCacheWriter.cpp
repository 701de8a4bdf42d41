/*
 * Grows the borrowed array to cover the locked block and points into it. A later lock may move the
 * array, so earlier bounds must not be used after it.
 */
#include "runtime/persistence/streams/MemoryCacheWriter.h"

#include <algorithm>
#include <cstring>

void MemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end)
{
    uint64_t needed = (uint64_t(block) + 1) * kBlockSize;
    if (needed > m_Bytes.size())
    {
        // At least doubling the capacity avoids a move for each new block: from 1024, a need of
        // 1280 reserves 2048.
        if (needed > m_Bytes.capacity())
            m_Bytes.reserve(std::max(needed, m_Bytes.capacity() * 2));
        m_Bytes.resize_uninitialized(needed);
    }
    start = m_Bytes.data() + uint64_t(block) * kBlockSize;
    end = start + kBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::UnlockCacheBlock(int32_t)
{
    --m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(uint64_t size)
{
    if (size > m_Bytes.size())
        return false;
    // Give the array exactly the written size so no grown slack stays behind.
    dynamic_array<uint8_t> exact(m_Bytes.get_label());
    exact.reserve(size);
    exact.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(exact.data(), m_Bytes.data(), size);
    // The old, larger storage leaves with the local array.
    m_Bytes.swap(exact);
    return true;
}
