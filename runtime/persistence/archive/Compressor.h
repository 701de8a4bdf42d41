#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"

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

// Encodes archive blocks. Implementations keep no state between calls; a
// stream state belongs to the caller that created it.
class ICompressor
{
public:
    virtual ~ICompressor() = default;

    virtual uint32_t GetCompressionType() const = 0;
    // Capacity a destination needs for any source of that size (0: too large).
    virtual uint64_t GetMaxCompressedSize(uint64_t size) const = 0;
    // destinationSize: capacity in, bytes produced out (0 on failure).
    virtual bool Compress(const void* source, uint64_t sourceSize, void* destination,
                          uint64_t& destinationSize, uint32_t level) const = 0;
    virtual bool CreateStreamState(void*& state, uint32_t level) const = 0;
    virtual void DestroyStreamState(void* state) const = 0;
    virtual bool CompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
                                uint64_t& destinationSize, bool finish) const = 0;
};

// Decodes archive blocks, whole or as a stream decoded in pieces.
class IDecompressor
{
public:
    virtual ~IDecompressor() = default;

    virtual uint32_t GetCompressionType() const = 0;
    // sourceSize: bytes offered in, bytes consumed out; destinationSize:
    // capacity in, bytes produced out. The caller checks the produced size.
    virtual bool Decompress(const void* source, uint64_t& sourceSize, void* destination,
                            uint64_t& destinationSize) const = 0;
    // Creates a state (state null) or readies an existing one for a new stream.
    virtual bool CreateStreamState(void*& state) const = 0;
    virtual void DestroyStreamState(void* state) const = 0;
    // Decodes the next piece of the stream; may produce less than the capacity
    // when the input runs out.
    virtual bool DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
                                  uint64_t& destinationSize, bool finish) const = 0;
    // Caps the window a fresh stream state may reserve, whatever the stream's
    // own properties ask for (a damaged or hostile header can ask for 4 GiB).
    // Default: nothing to limit.
    virtual void LimitStreamWindow(void* state, uint64_t windowLimit) const;
};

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
