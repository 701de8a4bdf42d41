#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class ArchiveRecordReader;
class FileAccessor;

// Block flags: the low 6 bits are the compression kind.
enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockKindMask = 0x3F,
    kArchiveBlockStreamed = 0x40, // one continuous stream, decoded from its start in pieces
};

// One data block: 10 bytes in the file.
struct ArchiveBlockInfo
{
    uint32_t m_UncompressedSize = 0;
    uint32_t m_CompressedSize = 0; // bytes stored in the file
    uint16_t m_Flags = 0;

    uint32_t Kind() const { return m_Flags & kArchiveBlockKindMask; }
    bool IsStreamed() const { return (m_Flags & kArchiveBlockStreamed) != 0; }
    // A compressed block decoded in pieces (the streamed bit means nothing to
    // a stored block).
    bool IsCompressedStream() const { return IsStreamed() && Kind() != 0; }
};

// The block list: a hash (held, never verified) and the blocks in data order.
struct ArchiveBlocksInfo
{
    uint8_t m_Hash[16] = {};
    dynamic_array<ArchiveBlockInfo> m_Blocks{kMemFile};

    uint64_t GetSerializedSize() const { return 20 + 10 * m_Blocks.size(); }
    // ArchiveReadResult.
    int Read(ArchiveRecordReader& reader);
    bool Write(FileAccessor& accessor) const;
};
