#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/MemoryFileData.h"

// Growable content in fixed-size blocks: appending never moves what is
// already there, and a block never written reads as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    // Content that fits in one block is given in place; larger content is
    // copied into one buffer that UnlockData frees.
    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t offset, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t offset, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t Size() override;

    uint64_t BlockSize() const { return m_BlockSize; }

private:
    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks; // null: never written
    uint64_t m_Size;
    Mutex m_Mutex;
    void* m_LockedCopy; // the contiguous copy LockData made, or null
};
