/*
 * Stores content as a table of equally sized heap blocks, where byte p lives in block p /
 * m_BlockSize at offset p % m_BlockSize. Write allocates a block when it first touches it and
 * raises m_Size, SetSize frees or trims blocks, and Read and LockData put zeros where a table
 * entry is null. One mutex guards these calls; LockData keeps it held until UnlockData, so the two
 * must be paired.
 */
#include "runtime/persistence/files/MultiBlocksMemoryFileData.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize == 0 ? 8192 : blockSize), m_Blocks(label), m_Size(0),
      m_LockedCopy(nullptr)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        if (block != nullptr)
            LabelledFree(Label(), block);
}

bool MultiBlocksMemoryFileData::LockData(void*& data)
{
    // Stays locked on every return below, including the one that hands out null for empty content.
    m_Mutex.Lock();
    data = nullptr;
    if (m_Size == 0)
        return true;
    if (m_Size <= m_BlockSize && m_Blocks.size() > 0 && m_Blocks[0] != nullptr)
    {
        data = m_Blocks[0];
        return true;
    }
    uint8_t* copy =
        static_cast<uint8_t*>(LabelledAlloc(Label(), m_Size, kDefaultMemAlignment, 0, "", __LINE__));
    uint64_t done = 0;
    for (uint64_t i = 0; done < m_Size; ++i)
    {
        // With 8192-byte blocks, 20000 bytes are gathered as 8192, 8192 and 3616.
        uint64_t count = m_Size - done < m_BlockSize ? m_Size - done : m_BlockSize;
        if (i < m_Blocks.size() && m_Blocks[i] != nullptr)
            std::memcpy(copy + done, m_Blocks[i], count);
        else
            std::memset(copy + done, 0, count);
        done += count;
    }
    m_LockedCopy = copy;
    data = copy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void*)
{
    // Null when LockData gave out nothing or the first block itself, which must stay allocated.
    if (m_LockedCopy != nullptr)
    {
        LabelledFree(Label(), m_LockedCopy);
        m_LockedCopy = nullptr;
    }
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t offset, uint64_t size, void* destination)
{
    AutoLock lock(m_Mutex);
    if (offset >= m_Size)
        return 0;
    // Compared by subtraction, so a huge size cannot overflow offset + size.
    if (size > m_Size - offset)
        size = m_Size - offset;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t position = offset + done;
        uint64_t index = position / m_BlockSize;
        if (index >= m_Blocks.size())
            break;
        uint64_t within = position % m_BlockSize;
        uint64_t count = m_BlockSize - within;
        if (count > size - done)
            count = size - done;
        if (m_Blocks[index] != nullptr)
            std::memcpy(out + done, m_Blocks[index] + within, count);
        else
            std::memset(out + done, 0, count);
        done += count;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t offset, uint64_t size, const void* source)
{
    AutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    // With 8192-byte blocks, 100 bytes at 8150 end at 8250 and need 2 entries. A write ending
    // exactly at 8192 also gives 2, the second staying null until it is written.
    uint64_t needed = (offset + size) / m_BlockSize + 1;
    if (needed > m_Blocks.size())
    {
        if (needed > m_Blocks.capacity())
        {
            // Doubling spares repeated appends a reallocation each time. Only the pointer table
            // moves, not the blocks.
            uint64_t twice = m_Blocks.capacity() * 2;
            m_Blocks.reserve(twice > needed ? twice : needed);
        }
        m_Blocks.resize_initialized(needed, nullptr);
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t position = offset + done;
        uint64_t index = position / m_BlockSize;
        uint64_t within = position % m_BlockSize;
        uint64_t count = m_BlockSize - within;
        if (count > size - done)
            count = size - done;
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = static_cast<uint8_t*>(
                LabelledAlloc(Label(), m_BlockSize, kDefaultMemAlignment, 0, "", __LINE__));
            // The write may cover only part of the block, and the rest has to read as zeros.
            std::memset(m_Blocks[index], 0, m_BlockSize);
        }
        std::memcpy(m_Blocks[index] + within, in + done, count);
        done += count;
    }
    // Overwriting bytes inside the content leaves the size alone.
    if (offset + done > m_Size)
        m_Size = offset + done;
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    AutoLock lock(m_Mutex);
    // Rounds up: size 10000 with 8192-byte blocks keeps 2 blocks, size 0 keeps none.
    uint64_t keep = (size + m_BlockSize - 1) / m_BlockSize;
    for (uint64_t i = keep; i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
        {
            LabelledFree(Label(), m_Blocks[i]);
            m_Blocks[i] = nullptr;
        }
    if (keep < m_Blocks.size())
        m_Blocks.resize_initialized(keep, nullptr);
    // Bytes past the new end inside the last kept block read as zeros if the
    // content grows again.
    if (size < m_Size && keep > 0 && m_Blocks[keep - 1] != nullptr && size % m_BlockSize != 0)
        std::memset(m_Blocks[keep - 1] + size % m_BlockSize, 0, m_BlockSize - size % m_BlockSize);
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    AutoLock lock(m_Mutex);
    return m_Size;
}
