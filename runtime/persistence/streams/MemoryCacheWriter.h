#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/streams/CacheWriterBase.h"

// Blocks of 256 bytes over one byte array that the writer does not own. The
// array grows block by block and ends exactly as long as what was written.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(bytes) {}

    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    uint64_t GetStreamLength() const override { return m_Bytes.size(); }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Bytes;
    int32_t m_LockCount = 0;
};
