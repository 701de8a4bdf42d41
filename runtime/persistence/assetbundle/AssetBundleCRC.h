#pragma once

#include <cstdint>

class ArchiveStorageReader;

// Pieces in which a bundle's data is read for its CRC check.
constexpr uint64_t kAssetBundleCRCPieceSize = 32768;

// The standard CRC-32 of an archive's uncompressed data: the blocks' sizes
// summed, read from offset 0 in pieces of at most 32 KiB. A read that fails
// or returns nothing ends the sum there, so damaged data cannot match.
uint32_t ComputeArchiveDataCRC(ArchiveStorageReader& reader);
