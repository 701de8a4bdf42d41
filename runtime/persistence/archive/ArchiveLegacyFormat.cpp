// The three older archive forms, mapped onto the current in-memory model when
// read: "TavroWeb" and "TavroRaw" (one stream behind a header of levels) and
// "TavroArchive" (node and block tables at positions its header gives).
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/Compressor.h"

namespace
{
constexpr uint32_t kLegacyHashVersion = 4;          // hash and CRC present from here
constexpr uint32_t kLegacyFileSizeVersion = 2;      // complete file size present from here
constexpr uint32_t kLegacyTrailingFieldVersion = 3; // one unused field from here
constexpr uint32_t kTablesFormVersion = 5;
constexpr uint64_t kLevelEntrySize = 8;
constexpr uint64_t kBoundaryEntrySize = 8 + 16; // one boundary and one stored-offset entry

bool Skip(ArchiveRecordReader& reader, uint64_t size)
{
    uint8_t scratch[16];
    while (size > 0)
    {
        uint64_t piece = size < sizeof(scratch) ? size : sizeof(scratch);
        if (!reader.ReadBytes(scratch, piece))
            return false;
        size -= piece;
    }
    return true;
}
} // namespace

int ArchiveStorageReader::ReadLegacyStreamedHeader(ArchiveRecordReader& reader, uint64_t archiveStart,
                                                   ArchiveStorageHeader& header,
                                                   ArchiveBlocksInfo& blocksInfo)
{
    if (!header.IsWebOrRaw())
        return kArchiveReadInvalid;
    uint32_t version = 0;
    uint32_t unused = 0;
    uint32_t headerSize = 0;
    uint32_t leadingLevels = 0;
    uint32_t levelCount = 0;
    if (!reader.ReadU32(version) || !reader.ReadCString(header.m_VersionFamily) ||
        !reader.ReadCString(header.m_EngineRevision))
        return kArchiveReadShort;
    if (version > kArchiveLegacyMaxVersion)
        return kArchiveReadInvalid;
    if (version >= kLegacyHashVersion && !Skip(reader, 16 + 4))
        return kArchiveReadShort;
    if (!reader.ReadU32(unused) || !reader.ReadU32(headerSize) || !reader.ReadU32(leadingLevels) ||
        !reader.ReadU32(levelCount))
        return kArchiveReadShort;
    // More leading levels than levels can never become readable by waiting
    // for more bytes.
    if (leadingLevels > levelCount)
        return kArchiveReadInvalid;
    if (!reader.CanHold(levelCount, kLevelEntrySize))
        return kArchiveReadShort;
    uint32_t compressedEnd = 0;
    uint32_t uncompressedEnd = 0;
    for (uint32_t level = 0; level < levelCount; ++level)
        if (!reader.ReadU32(compressedEnd) || !reader.ReadU32(uncompressedEnd))
            return kArchiveReadShort;
    uint32_t fileSize = 0;
    if (version >= kLegacyFileSizeVersion && !reader.ReadU32(fileSize))
        return kArchiveReadShort;
    if (version >= kLegacyTrailingFieldVersion && !reader.ReadU32(unused))
        return kArchiveReadShort;
    // The data cannot begin inside the header, nor end past the file.
    if (headerSize < reader.Position() - archiveStart)
        return kArchiveReadInvalid;
    if (fileSize != 0 && uint64_t(headerSize) + compressedEnd > fileSize)
        return kArchiveReadInvalid;

    header.m_Version = version;
    header.m_TotalSize = fileSize;
    header.m_CompressedBlocksInfoSize = headerSize;
    header.m_UncompressedBlocksInfoSize = headerSize;
    header.m_Flags = 0;
    uint32_t kind = header.Signature() == kArchiveSignatureWeb ? kCompressionLzma : kCompressionNone;
    blocksInfo.m_Blocks.clear();
    ArchiveBlockInfo& block = blocksInfo.m_Blocks.emplace_back();
    block.m_UncompressedSize = uncompressedEnd;
    block.m_CompressedSize = compressedEnd;
    block.m_Flags = uint16_t(kind | kArchiveBlockStreamed);
    return kArchiveReadOK;
}

int ArchiveStorageReader::ReadLegacyDirectory(ArchiveRecordReader& reader, ArchiveNodeArray& nodes)
{
    return ReadLegacyArchiveNodes(reader, nodes);
}

int ArchiveStorageReader::ReadLegacyArchive(ArchiveRecordReader& reader, uint64_t archiveStart,
                                            ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                                            ArchiveNodeArray& nodes)
{
    if (header.Signature() == kArchiveSignatureRaw)
    {
        int result = ReadLegacyStreamedHeader(reader, archiveStart, header, blocksInfo);
        if (result != kArchiveReadOK)
            return result;
        if (!reader.Seek(archiveStart + header.DataPosition()))
            return kArchiveReadShort;
        return ReadLegacyDirectory(reader, nodes);
    }
    if (header.Signature() != kArchiveSignatureArchive)
        return kArchiveReadInvalid;

    uint64_t headerPosition = 0;
    if (!reader.ReadU64(headerPosition))
        return kArchiveReadShort;
    if (headerPosition > UINT64_MAX - archiveStart || !reader.Seek(archiveStart + headerPosition))
        return kArchiveReadShort;
    uint32_t version = 0;
    uint32_t unused = 0;
    uint32_t tablesPosition = 0;
    if (!reader.ReadU32(version))
        return kArchiveReadShort;
    if (version != kTablesFormVersion)
        return kArchiveReadInvalid;
    if (!reader.ReadCString(header.m_VersionFamily) || !reader.ReadCString(header.m_EngineRevision) ||
        !Skip(reader, 16) || !reader.ReadU32(unused) || !reader.ReadU32(unused) ||
        !reader.ReadU32(tablesPosition))
        return kArchiveReadShort;
    if (!reader.Seek(archiveStart + headerPosition + tablesPosition))
        return kArchiveReadShort;

    uint32_t dataPosition = 0;
    if (!reader.ReadU32(dataPosition))
        return kArchiveReadShort;
    int result = ReadArchiveNodes(reader, nodes);
    if (result != kArchiveReadOK)
        return result;
    uint32_t blockCount = 0;
    if (!reader.ReadU32(blockCount))
        return kArchiveReadShort;
    blocksInfo.m_Blocks.clear();
    if (blockCount > 0)
    {
        uint64_t entries = uint64_t(blockCount) + 1;
        if (!reader.CanHold(entries, kBoundaryEntrySize))
            return kArchiveReadShort;
        dynamic_array<uint64_t> boundaries(entries, kMemTempAlloc);
        for (uint64_t& boundary : boundaries)
            if (!reader.ReadU64(boundary))
                return kArchiveReadShort;
        blocksInfo.m_Blocks.resize_initialized(blockCount);
        uint64_t storedOffset = 0;
        for (uint64_t i = 0; i < entries; ++i)
        {
            uint64_t nextOffset = 0;
            uint32_t kind = 0;
            uint32_t streamed = 0;
            if (!reader.ReadU64(nextOffset) || !reader.ReadU32(kind) || !reader.ReadU32(streamed))
                return kArchiveReadShort;
            if (i > 0)
            {
                // Sizes are differences of running positions: they must not
                // run backwards nor exceed what one block entry can say.
                uint64_t uncompressed = boundaries[i] - boundaries[i - 1];
                uint64_t stored = nextOffset - storedOffset;
                if (boundaries[i] < boundaries[i - 1] || nextOffset < storedOffset ||
                    uncompressed > UINT32_MAX || stored > UINT32_MAX)
                    return kArchiveReadInvalid;
                blocksInfo.m_Blocks[i - 1].m_UncompressedSize = uint32_t(uncompressed);
                blocksInfo.m_Blocks[i - 1].m_CompressedSize = uint32_t(stored);
            }
            if (i < blockCount)
                blocksInfo.m_Blocks[i].m_Flags = uint16_t((kind & kCompressionKindMask) |
                                                          ((streamed & 1) != 0 ? kArchiveBlockStreamed : 0));
            storedOffset = nextOffset;
        }
    }
    header.m_Version = version;
    header.m_TotalSize = 0;
    header.m_CompressedBlocksInfoSize = dataPosition;
    header.m_UncompressedBlocksInfoSize = dataPosition;
    header.m_Flags = kArchiveHasDirectory;
    return kArchiveReadOK;
}
