/*
 * Moves a bounded read cursor through a block cache, holding at most one block lock of its own.
 * Reads that miss the inline path arrive here, are checked against range and stream length, and
 * are then served from locked blocks or, for long block-aligned stretches, by a direct read into
 * the destination. A failed check makes the reads yield zeros until InitRead starts the reader
 * again.
 */
#include "runtime/persistence/streams/BufferedStreamReader.h"

#include <algorithm>
#include <string>

#include "runtime/foundation/logging/Logging.h"

void BufferedStreamReader::UnlockOwnBlock()
{
    m_Cache->UnlockCacheBlock(m_Block);
}

void BufferedStreamReader::InitRead(CacheReaderBase& cache, uint64_t start, uint64_t size)
{
    // Has to come before the members change, because the unlock uses the old cache and block
    // index.
    ReleaseBlock();
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    // Keeps the divisions by block size below defined.
    if (m_BlockSize == 0)
        m_BlockSize = 1;
    m_Block = int32_t(start / m_BlockSize);
    m_RangeStart = start;
    // A range whose end would wrap around is treated as open-ended, leaving the stream length as
    // the limit.
    m_RangeEnd = start + size < start ? UINT64_MAX : start + size;
    m_KnownStreamLength = cache.GetStreamLength();
    m_OutOfBounds = 0;
    LoadBlock();
    SetPosition(start);
}

void BufferedStreamReader::LockBlock(int32_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Cache->LockCacheBlock(block, start, end);
    m_BlockStart = start;
    m_BlockLength = start != nullptr && end > start ? uint64_t(end - start) : 0;
}

void BufferedStreamReader::LoadBlock()
{
    LockBlock(m_Block);
    // The first block is clipped to the range so that reads beyond the range
    // leave the fast path and meet the range check.
    uint64_t blockBase = uint64_t(m_Block) * m_BlockSize;
    // With 256-byte blocks and a range ending at 300, block 1 starts at 256 and keeps 44 readable
    // bytes.
    uint64_t rangeInBlock = m_RangeEnd > blockBase ? m_RangeEnd - blockBase : 0;
    m_BlockLength = std::min(m_BlockLength, rangeInBlock);
}

bool BufferedStreamReader::ReportBounds(uint64_t position, uint64_t length)
{
    // Once out of bounds, later checks fail without another message.
    if (m_OutOfBounds)
        return true;
    uint64_t end = position + length;
    bool overflow = end < position;
    // Asks the cache again, since the inline check compares with a remembered length that may be
    // outdated.
    const uint64_t streamLength = m_Cache->GetStreamLength();
    bool failures[3] = {overflow || end > streamLength, overflow || end > m_RangeEnd,
                        position < m_RangeStart};
    for (bool failed : failures)
    {
        if (!failed)
            continue;
        std::string message = "The file '" + m_Cache->GetPathName() +
                              "' is corrupted! Remove it and launch tavro again!\n[Position out of bounds!]";
        ReportMessage(message.c_str(), 0, "", __LINE__, 0x8011, 0);
        m_OutOfBounds = 1;
    }
    if (m_OutOfBounds == 0)
        m_KnownStreamLength = streamLength; // it had grown
    return m_OutOfBounds != 0;
}

void BufferedStreamReader::SetPosition(uint64_t position)
{
    // On failure the block and cursor stay as they were.
    if (CheckBounds(position, 0))
        return;
    int32_t block = int32_t(position / m_BlockSize);
    if (block != m_Block)
    {
        // The old block is released before m_Block changes, as the unlock goes by that index.
        ReleaseBlock();
        m_Block = block;
        LockBlock(block);
    }
    m_Offset = int64_t(position - uint64_t(block) * m_BlockSize);
}

void BufferedStreamReader::ReadSlow(void* destination, uint64_t length)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (CheckBounds(position, length))
    {
        std::memset(out, 0, length);
        return;
    }
    // The cursor may lie outside the locked block after a direct or positioned read, so this first
    // locks the block that holds it.
    SetPosition(position);
    uint64_t available = uint64_t(m_Offset) < m_BlockLength ? m_BlockLength - uint64_t(m_Offset) : 0;
    uint64_t first = std::min(available, length);
    if (first != 0)
        std::memcpy(out, m_BlockStart + m_Offset, first);
    // A read ending exactly at the block's end stops here and does not lock the following block.
    if (first == length)
    {
        m_Offset += int64_t(length);
        return;
    }
    // With 256-byte blocks, 10 bytes at 250 take 6 from block 0; moving to 260 locks block 1 with
    // the cursor at 4, just past the 4 bytes copied next from its start.
    SetPosition(position + length);
    // The remainder lies at the start of the new block; a cache that returns a
    // short block leaves zeros rather than stale bytes.
    uint64_t rest = length - first;
    uint64_t copied = std::min(rest, m_BlockLength);
    if (copied != 0)
        std::memcpy(out + first, m_BlockStart, copied);
    if (copied < rest)
        std::memset(out + first + copied, 0, rest - copied);
}

void BufferedStreamReader::ReadOutOfLine(void* destination, uint64_t length)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (CheckBounds(position, length))
    {
        std::memset(out, 0, length);
        return;
    }
    // With 256-byte blocks, 700 bytes at 200 split into 56 up to the boundary, 512 read directly
    // as two whole blocks, and 132 through a locked block.
    uint64_t toBoundary = m_BlockSize - position % m_BlockSize;
    if (toBoundary != m_BlockSize)
    {
        uint64_t n = std::min(toBoundary, length);
        ReadSlow(out, n);
        out += n;
        position += n;
        length -= n;
    }
    // Only whole blocks that lie inside the stream are read directly; the loop below takes what is
    // left.
    uint64_t streamEnd = std::min(m_Cache->GetStreamLength(), position + length);
    uint64_t wholeBlocks = streamEnd > position ? (streamEnd - position) / m_BlockSize : 0;
    if (wholeBlocks > 0)
    {
        uint64_t bytes = wholeBlocks * m_BlockSize;
        m_Cache->DirectRead(out, position, bytes);
        // The cursor now lies beyond the locked block; the next access
        // recomputes the block from the absolute position.
        m_Offset = int64_t(position + bytes - uint64_t(m_Block) * m_BlockSize);
        out += bytes;
        length -= bytes;
    }
    while (length > 0)
    {
        uint64_t n = std::min(length, m_BlockSize);
        ReadSlow(out, n);
        out += n;
        length -= n;
    }
}

void BufferedStreamReader::Skip(uint64_t length)
{
    m_Offset += int64_t(length);
    // Landing exactly on the block's end is allowed and changes no lock; the next read moves on.
    if (m_Offset < 0 || uint64_t(m_Offset) > m_BlockLength)
        SetPosition(GetPosition());
}

void BufferedStreamReader::ReadAt(void* destination, uint64_t length, uint64_t position)
{
    // The offset may come out negative or past the block; ReadSlow turns it back into the absolute
    // position and changes blocks.
    m_Offset = int64_t(position) - int64_t(m_Block) * int64_t(m_BlockSize);
    if (m_Offset >= 0 && uint64_t(m_Offset) + length <= m_BlockLength)
    {
        std::memcpy(destination, m_BlockStart + m_Offset, length);
        m_Offset += int64_t(length);
        return;
    }
    ReadSlow(destination, length);
}
