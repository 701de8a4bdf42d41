/*
 * Declares the LZ4 pair behind the compressor and decompressor interfaces. Neither class has data
 * members, so one instance can serve any number of blocks, and the stream overrides exist only to
 * satisfy the interfaces: they report failure.
 */
#pragma once

#include "runtime/persistence/archive/Compressor.h"

// One LZ4 block per call; no streaming. Also serves kind 3, whose blocks are
// LZ4 blocks made by the high-compression encoder.
class Lz4Compressor : public ICompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLz4; }
    uint64_t GetMaxCompressedSize(uint64_t size) const override;
    bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t& destinationSize,
                  uint32_t level) const override;
    bool CreateStreamState(void*& state, uint32_t level) const override;
    void DestroyStreamState(void* state) const override;
    bool CompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
                        uint64_t& destinationSize, bool finish) const override;
};

class Lz4Decompressor : public IDecompressor
{
public:
    // Also the answer of a decoder that CreateDecompressor made for kCompressionLz4HC, so it
    // cannot tell the two kinds apart. CreateCompressor, by contrast, returns null for that kind.
    uint32_t GetCompressionType() const override { return kCompressionLz4; }
    bool Decompress(const void* source, uint64_t& sourceSize, void* destination,
                    uint64_t& destinationSize) const override;
    bool CreateStreamState(void*& state) const override;
    void DestroyStreamState(void* state) const override;
    bool DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
                          uint64_t& destinationSize, bool finish) const override;
};
