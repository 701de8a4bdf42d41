/*
 * Runs zlib's CRC-32 over an archive's uncompressed data through one reused buffer, so memory use
 * does not grow with the bundle.
 */
#include "runtime/persistence/assetbundle/AssetBundleCRC.h"

#include <zlib.h>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"

uint32_t ComputeArchiveDataCRC(ArchiveStorageReader& reader)
{
    uint64_t total = 0;
    for (const ArchiveBlockInfo& block : reader.GetBlocksInfo().m_Blocks)
        total += block.m_UncompressedSize;
    dynamic_array<uint8_t> piece(kMemTempAlloc);
    piece.resize_uninitialized(kAssetBundleCRCPieceSize);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uint64_t position = 0; position < total;)
    {
        // The last piece may be shorter: a total of 70000 is read as 32768, 32768 and 4464.
        uint64_t want =
            total - position < kAssetBundleCRCPieceSize ? total - position : kAssetBundleCRCPieceSize;
        uint64_t count = 0;
        // Without the zero test, an empty successful read would loop forever.
        if (!reader.Read(position, want, piece.data(), count) || count == 0)
            break;
        crc = crc32(crc, piece.data(), uInt(count));
        position += count;
    }
    return uint32_t(crc);
}
