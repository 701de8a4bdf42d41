/*
 * Declares an in-memory target for cached writing, where blocks come into being when they are
 * first locked and are freed with the writer.
 */
#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/streams/CacheWriterBase.h"

// A writer that owns a list of separately allocated 256-byte blocks, so that
// growing never moves what was already written.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    uint64_t GetStreamLength() const override { return m_WrittenSize; }

    // The returned array may move when the list grows, while the blocks it points to stay put
    // until trimmed or destroyed.
    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    uint64_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(uint64_t count);

    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    // Stays 0 until CompleteWriting, however many blocks were locked before.
    uint64_t m_WrittenSize = 0;
    int32_t m_LockCount = 0;
};
