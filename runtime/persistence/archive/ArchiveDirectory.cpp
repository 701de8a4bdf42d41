/*
 * Turns an archive's node list into bytes and back. Read picks the legacy or the current layout by
 * the header's signature, while Write and GetSerializedSize know the current layout only. Both
 * readers check the count before allocating and give a result code that the caller must test
 * before using the nodes.
 */
#include "runtime/persistence/archive/ArchiveDirectory.h"

#include <cstring>

#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/ArchiveStorageHeader.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"

namespace
{
// Least bytes one node occupies: two u64, a u32 and an empty string.
constexpr uint64_t kNodeEntryMinSize = 21;
// Legacy: an empty string and two u32.
constexpr uint64_t kLegacyNodeEntryMinSize = 9;

bool RangeFits(const ArchiveNode& node)
{
    // Subtracting avoids the wrap that m_Offset + m_Size could suffer: with an offset of
    // UINT64_MAX - 4, a size of 4 fits and 5 does not.
    return node.m_Size <= UINT64_MAX - node.m_Offset;
}
} // namespace

uint64_t ArchiveDirectory::GetSerializedSize() const
{
    uint64_t size = 4;
    for (const ArchiveNode& node : m_Nodes)
        size += 21 + node.m_Path.size();
    return size;
}

int ArchiveDirectory::Read(ArchiveRecordReader& reader, const ArchiveStorageHeader& header)
{
    switch (header.Signature())
    {
    case kArchiveSignatureRaw:
    case kArchiveSignatureWeb:
        return ReadLegacyArchiveNodes(reader, m_Nodes);
    case kArchiveSignatureArchive:
        return kArchiveReadInvalid;
    default:
        return ReadArchiveNodes(reader, m_Nodes);
    }
}

bool ArchiveDirectory::Write(FileAccessor& accessor) const
{
    if (!WriteBigEndianU32(accessor, uint32_t(m_Nodes.size())))
        return false;
    for (const ArchiveNode& node : m_Nodes)
        if (!WriteBigEndianU64(accessor, node.m_Offset) || !WriteBigEndianU64(accessor, node.m_Size) ||
            !WriteBigEndianU32(accessor, node.m_Flags) || !WriteCString(accessor, node.m_Path.c_str()))
            return false;
    return true;
}

int ReadArchiveNodes(ArchiveRecordReader& reader, ArchiveNodeArray& nodes)
{
    uint32_t count = 0;
    if (!reader.ReadU32(count))
        return kArchiveReadShort;
    if (!reader.CanHold(count, kNodeEntryMinSize))
        return kArchiveReadShort;
    // From here a failure leaves the list at its new length with the later nodes still at their
    // defaults; an earlier failure leaves the old list untouched.
    nodes.clear();
    nodes.resize(count);
    for (ArchiveNode& node : nodes)
    {
        if (!reader.ReadU64(node.m_Offset) || !reader.ReadU64(node.m_Size) || !reader.ReadU32(node.m_Flags) ||
            !reader.ReadCString(node.m_Path))
            return kArchiveReadShort;
        if (!RangeFits(node))
            return kArchiveReadInvalid;
    }
    return kArchiveReadOK;
}

int ReadLegacyArchiveNodes(ArchiveRecordReader& reader, ArchiveNodeArray& nodes)
{
    uint32_t count = 0;
    if (!reader.ReadU32(count))
        return kArchiveReadShort;
    if (!reader.CanHold(count, kLegacyNodeEntryMinSize))
        return kArchiveReadShort;
    nodes.clear();
    nodes.resize(count);
    for (ArchiveNode& node : nodes)
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!reader.ReadCString(node.m_Path) || !reader.ReadU32(offset) || !reader.ReadU32(size))
            return kArchiveReadShort;
        // Widened from 32 bits, so the end of the range cannot overflow 64 bits and RangeFits is
        // not needed here.
        node.m_Offset = offset;
        node.m_Size = size;
        // The legacy layout stores no flags, so they are derived from the path, which must have
        // been read by now. The directory flag is never set this way.
        node.m_Flags = LegacyNodeFlags(node.m_Path.c_str());
    }
    return kArchiveReadOK;
}

uint32_t LegacyNodeFlags(const char* path)
{
    return IsSerializedFileName(path) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
}
