/*
 * Holds a sliding window over a growing stream: the first block of m_Window begins at stream
 * position m_Discarded, and m_Buffered counts the bytes written from there on. Write gets room
 * from WritePointer one block piece at a time, Read copies out by position, and Discard moves
 * front blocks to m_Spares for WritePointer to reuse. The bookkeeping changes under m_Mutex, but
 * the byte copies run outside it. WritePointer may wait on m_ProducerWakeUp, which Discard,
 * SetBlocking(false) and the destructor signal.
 */
#include "runtime/persistence/files/RingBufferMemoryFileData.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
constexpr uint64_t kBlocksAhead = 7;
}

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label), m_Discarded(0), m_Window(label), m_Spares(label), m_Buffered(0),
      m_BlockSize(blockSize == 0 ? 65536 : blockSize), m_Closing(false), m_NonBlocking(true)
{
    m_Window.reserve(8);
    m_Spares.reserve(8);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    // Set before the signal, so a producer that has not begun to wait skips waiting. m_Closing
    // makes a later SetBlocking(true) leave waiting off.
    __atomic_store_n(&m_NonBlocking, true, __ATOMIC_SEQ_CST);
    __atomic_store_n(&m_Closing, true, __ATOMIC_SEQ_CST);
    m_ProducerWakeUp.Signal();
    AutoLock lock(m_Mutex);
    for (uint8_t* block : m_Window)
        LabelledFree(Label(), block);
    for (uint8_t* block : m_Spares)
        LabelledFree(Label(), block);
}

bool RingBufferMemoryFileData::LockData(void*& data)
{
    data = nullptr;
    return false;
}

void RingBufferMemoryFileData::UnlockData(void*) {}

void RingBufferMemoryFileData::SetSize(uint64_t) {}

uint64_t RingBufferMemoryFileData::Size()
{
    AutoLock lock(m_Mutex);
    return m_Discarded + m_Buffered;
}

uint8_t* RingBufferMemoryFileData::WritePointer(uint64_t position, uint64_t& count)
{
    m_Mutex.Lock();
    // With 65536-byte blocks the producer waits above 458752 buffered bytes; exactly that many
    // does not wait.
    if (!__atomic_load_n(&m_NonBlocking, __ATOMIC_SEQ_CST) && m_Buffered > kBlocksAhead * m_BlockSize)
    {
        // Discard needs this mutex to make room, so waiting with it held would deadlock.
        m_Mutex.Unlock();
        if (!__atomic_load_n(&m_NonBlocking, __ATOMIC_SEQ_CST))
            m_ProducerWakeUp.WaitForSignal();
        m_Mutex.Lock();
    }
    uint8_t* pointer = nullptr;
    if (position >= m_Discarded)
    {
        // With 65536-byte blocks, m_Discarded 65536 and position 140000, the relative position
        // 74464 falls in block 1 at offset 8928, and count is cut to at most 56608.
        uint64_t index = (position - m_Discarded) / m_BlockSize;
        uint64_t within = (position - m_Discarded) % m_BlockSize;
        if (count > m_BlockSize - within)
            count = m_BlockSize - within;
        uint8_t* block;
        if (index < m_Window.size())
            block = m_Window[index];
        else
        {
            if (!m_Spares.empty())
            {
                block = m_Spares.back();
                m_Spares.pop_back();
            }
            else
                block = static_cast<uint8_t*>(
                    LabelledAlloc(Label(), m_BlockSize, kDefaultMemAlignment, 0, "", __LINE__));
            m_Window.push_back(block);
        }
        pointer = block + within;
    }
    m_Mutex.Unlock();
    return pointer;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t offset, uint64_t size, const void* source)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t count = size - done;
        uint8_t* pointer = WritePointer(offset + done, count);
        if (pointer == nullptr || count == 0)
            break;
        std::memcpy(pointer, in + done, count);
        done += count;
        // Counted only after the copy, so the consumer never sees bytes that are still being
        // written.
        AutoLock lock(m_Mutex);
        m_Buffered += count;
    }
    return done;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t offset, uint64_t size, void* destination)
{
    if (size == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < size)
    {
        const uint8_t* block;
        uint64_t count;
        {
            AutoLock lock(m_Mutex);
            uint64_t position = offset + done;
            if (position < m_Discarded)
                return done;
            uint64_t relative = position - m_Discarded;
            uint64_t index = relative / m_BlockSize;
            // A block joins the window before its bytes are counted, so the index test alone would
            // let unfilled bytes through.
            if (index >= m_Window.size() || relative >= m_Buffered)
                return done;
            uint64_t within = relative % m_BlockSize;
            count = size - done;
            if (count > m_Buffered - relative)
                count = m_Buffered - relative;
            if (count > m_BlockSize - within)
                count = m_BlockSize - within;
            block = m_Window[index] + within;
        }
        // Copying without the lock relies on Read and Discard running on the same consumer thread;
        // otherwise the block could be recycled during the copy.
        std::memcpy(out + done, block, count);
        done += count;
    }
    return done;
}

void RingBufferMemoryFileData::Discard(uint64_t position)
{
    uint64_t dropped = 0;
    {
        AutoLock lock(m_Mutex);
        // The comparison is strict, so a block ending exactly at position stays. With 65536-byte
        // blocks, Discard(65536) on a fresh stream drops nothing and Discard(65537) drops one.
        while (!m_Window.empty() && m_Discarded + m_BlockSize < position)
        {
            m_Spares.push_back(m_Window[0]);
            m_Window.erase(m_Window.begin());
            m_Discarded += m_BlockSize;
            m_Buffered = m_Buffered > m_BlockSize ? m_Buffered - m_BlockSize : 0;
            ++dropped;
        }
    }
    if (dropped != 0 && !__atomic_load_n(&m_NonBlocking, __ATOMIC_SEQ_CST))
        m_ProducerWakeUp.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool enabled)
{
    if (enabled)
    {
        // Reset comes before waiting is enabled, so it cannot wipe out a signal meant for a
        // producer that already waits.
        m_ProducerWakeUp.Reset();
        if (!__atomic_load_n(&m_Closing, __ATOMIC_SEQ_CST))
            __atomic_store_n(&m_NonBlocking, false, __ATOMIC_SEQ_CST);
    }
    else
    {
        __atomic_store_n(&m_NonBlocking, true, __ATOMIC_SEQ_CST);
        m_ProducerWakeUp.Signal();
    }
}
