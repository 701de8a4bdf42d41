/*
 * Copies incoming bytes into the cache block that is currently locked and trades it for the next
 * block when the cursor reaches its end. InitWrite has to come first, because positions are
 * divided by the block size it stores. Writes that do not end strictly inside the block come
 * through WriteOutOfLine or WriteSlow, which move on by way of SetPosition. EndWrite releases the
 * block and passes the last cursor position to the cache as the data size.
 */
#include "runtime/persistence/streams/BufferedStreamWriter.h"

#include <algorithm>

void BufferedStreamWriter::InitWrite(CacheWriterBase& cache)
{
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    m_Block = 0;
    LockBlock(0);
    m_Offset = 0;
}

bool BufferedStreamWriter::EndWrite()
{
    if (m_Cache == nullptr)
        return false;
    // Taken before m_Block is reset, because GetPosition multiplies by it.
    uint64_t position = GetPosition();
    if (m_Block >= 0)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_BlockStart = nullptr;
    m_BlockLength = 0;
    return m_Cache->CompleteWriting(position);
}

void BufferedStreamWriter::LockBlock(int32_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Cache->LockCacheBlock(block, start, end);
    m_BlockStart = start;
    m_BlockLength = start != nullptr && end > start ? uint64_t(end - start) : 0;
}

void BufferedStreamWriter::SetPosition(uint64_t position)
{
    int32_t block = int32_t(position / m_BlockSize);
    if (block == m_Block)
    {
        m_Offset = position - uint64_t(block) * m_BlockSize;
    }
    else if (block == m_Block + 1)
    {
        m_Cache->UnlockCacheBlock(m_Block);
        m_Block = block;
        LockBlock(block);
        m_Offset = position - uint64_t(block) * m_BlockSize;
    }
}

void BufferedStreamWriter::WriteSlow(const void* bytes, uint64_t length)
{
    // A piece of at most one block size touches no more than two blocks, which is as far as
    // SetPosition can move.
    if (length > m_BlockSize)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    uint64_t position = GetPosition();
    uint64_t room = m_Offset < m_BlockLength ? m_BlockLength - m_Offset : 0;
    uint64_t first = std::min(room, length);
    if (first != 0)
        std::memcpy(m_BlockStart + m_Offset, in, first);
    // With 256-byte blocks, offset 250 and length 10, the first 6 bytes are already copied;
    // position 260 locks block 1 at offset 4, and the other 4 bytes go to its start.
    SetPosition(position + length);
    uint64_t rest = length - first;
    if (rest != 0 && m_BlockStart != nullptr)
        std::memcpy(m_BlockStart, in + first, std::min(rest, m_BlockLength));
}

void BufferedStreamWriter::WriteOutOfLine(const void* bytes, uint64_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    while (length > 0)
    {
        uint64_t n = std::min(length, m_BlockSize);
        // A piece that ends exactly on the block end takes the slow path, so the next block is
        // locked at once.
        if (m_Offset + n < m_BlockLength)
        {
            std::memcpy(m_BlockStart + m_Offset, in, n);
            m_Offset += n;
        }
        else
        {
            // Keep each slow piece inside the current and the next block.
            uint64_t room = m_BlockLength > m_Offset ? m_BlockLength - m_Offset : 0;
            if (room != 0 && room < n)
                n = room;
            WriteSlow(in, n);
        }
        in += n;
        length -= n;
    }
}

void BufferedStreamWriter::Align4()
{
    // The outer modulo turns 4 into 0 for an aligned cursor: offset 5 needs 3 zero bytes, offset 8
    // none.
    uint64_t padding = (4 - (m_Offset % 4)) % 4;
    for (uint64_t i = 0; i < padding; ++i)
        WriteUInt8(0);
}
