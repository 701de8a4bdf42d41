#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/streams/CacheReaderBase.h"

// A file read in fixed-size blocks through two slots: the piece of blocks the
// reader parses and the next one, read ahead by the asynchronous read manager
// while the current one is parsed. A piece is one block unless the creator
// asks for more: every read request then fills several blocks at once, so a
// reader that walks the file wakes the read thread (and seeks) once per piece
// instead of once per block. Without a running manager (tools, early start-up)
// the same requests are carried out at once through the file system.
class FileCacherRead : public CacheReaderBase
{
public:
    // blocksPerRead: the blocks each read request fills (0 or 1: one).
    FileCacherRead(const char* path, uint64_t cacheSize, uint32_t blocksPerRead = 1);
    ~FileCacherRead() override;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return std::string(m_Path.c_str()); }
    uint64_t GetStreamLength() const override { return m_FileSize; }

    // The first block a slot holds (-1 empty) and how many reads were issued.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }
    int32_t GetBlockReadCount() const { return m_BlockReads; }
    uint32_t GetBlocksPerRead() const { return m_BlocksPerRead; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1; // the piece's first block
        int32_t locked = 0; // blocks of the piece that readers hold
        AsyncReadRequest request;
    };

    int32_t PieceStart(int32_t block) const { return block - block % int32_t(m_BlocksPerRead); }
    int FindSlot(int32_t block);
    void IssueBlock(int slot, int32_t block);
    void Issue(AsyncReadRequest& request);
    void Wait(AsyncReadRequest& request);

    uint64_t m_CacheSize;
    uint32_t m_BlocksPerRead;
    uint64_t m_FileSize = 0;
    EngineString m_Path;
    Slot m_Slots[2];
    AsyncReadRequest m_DirectRequest;
    AsyncReadRequest m_SharedRequest; // the half of a large direct read given to the manager
    FileAccessor m_File;              // only without a read manager
    bool m_Opened = false;
    int32_t m_BlockReads = 0;
};
