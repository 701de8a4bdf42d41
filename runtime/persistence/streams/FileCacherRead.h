#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/streams/CacheReaderBase.h"

// A file read in fixed-size blocks through two slots: the block the reader
// works on and the next one, read ahead. Blocks are read through the file
// system's accessor for the path; the file size is taken once at construction.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, uint64_t cacheSize);
    ~FileCacherRead() override;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return std::string(m_Path.c_str()); }
    uint64_t GetStreamLength() const override { return m_FileSize; }

    // Which blocks the slots hold (-1 empty), for checking the read-ahead.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }
    int32_t GetBlockReadCount() const { return m_BlockReads; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        int32_t locked = 0;
        uint64_t size = 0; // bytes the last read of this slot delivered
    };

    int FindSlot(int32_t block);
    void IssueBlock(int slot, int32_t block);
    bool ReadFile(void* destination, uint64_t position, uint64_t size);

    uint64_t m_CacheSize;
    uint64_t m_FileSize = 0;
    EngineString m_Path;
    Slot m_Slots[2];
    FileAccessor m_File;
    bool m_Opened = false;
    int32_t m_BlockReads = 0;
};
