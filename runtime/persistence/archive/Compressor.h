#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/persistence/archive/ICompressor.h"
#include "runtime/persistence/archive/IDecompressor.h"

// Compression kinds of archive blocks and of the blocks-info record; the
// number is stored in the low 6 bits of the flags.
enum ArchiveCompressionKind : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3, // decoded exactly like kCompressionLz4
    kCompressionKindCount = 4,
};

constexpr uint32_t kCompressionKindMask = 0x3F;

// New encoder or decoder of a kind, allocated under label (16-byte aligned);
// null for a kind without one. Free with DestroyCompressor/DestroyDecompressor.
ICompressor* CreateCompressor(uint32_t kind, MemLabelId label);
IDecompressor* CreateDecompressor(uint32_t kind, MemLabelId label);
void DestroyCompressor(ICompressor* compressor, MemLabelId label);
void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label);

// The most bytes a block of the kind can decode to from storedSize bytes: a
// size table beyond this is corrupt, and refusing it keeps a few hostile bytes
// from reserving gigabytes. 0 for an unassigned kind.
uint64_t MaxDecodedSize(uint32_t kind, uint64_t storedSize);
