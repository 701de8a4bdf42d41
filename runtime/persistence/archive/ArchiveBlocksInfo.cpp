/*
 * Reads and writes the block list in one fixed layout: the hash, a big-endian count, then the two
 * sizes and the flags of each block. Read and Write must keep the same field order, and
 * GetSerializedSize must agree with it: two blocks take 16 + 4 + 2 * 10 = 40 bytes.
 */
#include "runtime/persistence/archive/ArchiveBlocksInfo.h"

#include "runtime/persistence/archive/ArchiveRecordIO.h"

namespace
{
constexpr uint64_t kBlockEntrySize = 10;
}

int ArchiveBlocksInfo::Read(ArchiveRecordReader& reader)
{
    uint32_t count = 0;
    if (!reader.ReadBytes(m_Hash, sizeof(m_Hash)) || !reader.ReadU32(count))
        return kArchiveReadShort;
    // Checked before the resize, so that a damaged count is refused instead of driving a huge
    // allocation.
    if (!reader.CanHold(count, kBlockEntrySize))
        return kArchiveReadShort;
    m_Blocks.resize_initialized(count);
    for (ArchiveBlockInfo& block : m_Blocks)
        if (!reader.ReadU32(block.m_UncompressedSize) || !reader.ReadU32(block.m_CompressedSize) ||
            !reader.ReadU16(block.m_Flags))
            return kArchiveReadShort;
    return kArchiveReadOK;
}

bool ArchiveBlocksInfo::Write(FileAccessor& accessor) const
{
    if (!WriteBytes(accessor, m_Hash, sizeof(m_Hash)) ||
        !WriteBigEndianU32(accessor, uint32_t(m_Blocks.size())))
        return false;
    for (const ArchiveBlockInfo& block : m_Blocks)
        if (!WriteBigEndianU32(accessor, block.m_UncompressedSize) ||
            !WriteBigEndianU32(accessor, block.m_CompressedSize) ||
            !WriteBigEndianU16(accessor, block.m_Flags))
            return false;
    return true;
}
