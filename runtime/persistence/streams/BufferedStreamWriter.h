#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/persistence/streams/CacheWriterBase.h"

// A write cursor over one block of a CacheWriterBase at a time. It only moves
// forward, one block at a time; a write that reaches the block end continues
// in the next block through the slow path.
class BufferedStreamWriter
{
public:
    BufferedStreamWriter() = default;
    BufferedStreamWriter(const BufferedStreamWriter&) = delete;
    BufferedStreamWriter& operator=(const BufferedStreamWriter&) = delete;

    void InitWrite(CacheWriterBase& cache);
    // Unlocks the current block and tells the cache the final size.
    bool EndWrite();

    void Write(const void* bytes, uint64_t length)
    {
        if (m_Offset + length < m_BlockLength)
        {
            std::memcpy(m_BlockStart + m_Offset, bytes, length);
            m_Offset += length;
            return;
        }
        WriteOutOfLine(bytes, length);
    }
    // At most one block size; a longer piece writes nothing.
    void WriteSlow(const void* bytes, uint64_t length);
    void WriteUInt8(uint8_t value)
    {
        if (m_Offset + 1 < m_BlockLength)
        {
            m_BlockStart[m_Offset++] = value;
            return;
        }
        WriteSlow(&value, 1);
    }
    void Align4();

    uint64_t GetPosition() const { return uint64_t(m_Block) * m_BlockSize + m_Offset; }
    // Moves within the current block or into the next one; other moves do nothing.
    void SetPosition(uint64_t position);

private:
    void LockBlock(int32_t block);
    void WriteOutOfLine(const void* bytes, uint64_t length);

    uint8_t* m_BlockStart = nullptr;
    uint64_t m_BlockLength = 0;
    uint64_t m_Offset = 0;
    int32_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Cache = nullptr;
};
