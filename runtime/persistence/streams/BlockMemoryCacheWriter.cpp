/*
 * Backs cached writing with heap blocks: locking a block grows the list until that index exists,
 * and completion trims the list to the written size. Every count change goes through ResizeBlocks,
 * which allocates or frees at the tail only.
 */
#include "runtime/persistence/streams/BlockMemoryCacheWriter.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(uint64_t count)
{
    while (m_Blocks.size() > count)
    {
        TAVRO_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(m_Label, kBlockSize, 16)));
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end)
{
    if (uint64_t(block) + 1 > m_Blocks.size())
        ResizeBlocks(uint64_t(block) + 1);
    start = m_Blocks[uint64_t(block)];
    end = start + kBlockSize;
    ++m_LockCount;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(int32_t)
{
    --m_LockCount;
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_WrittenSize = size;
    // Keeps one block more than the full ones: 600 bytes give 3 blocks, and so do 512.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}
