#pragma once

#include "runtime/persistence/archive/Compressor.h"

// Decodes raw LZMA blocks: 5 property bytes (the properties byte and the
// 32-bit dictionary size), then the compressed stream with no size field.
// Every table the decoder allocates comes from the memory manager (kMemFile).
class LzmaDecompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLzma; }
    bool Decompress(const void* source, uint64_t& sourceSize, void* destination,
                    uint64_t& destinationSize) const override;
    bool CreateStreamState(void*& state) const override;
    void DestroyStreamState(void* state) const override;
    bool DecompressStream(void* state, const void* source, uint64_t& sourceSize, void* destination,
                          uint64_t& destinationSize, bool finish) const override;
    void LimitStreamWindow(void* state, uint64_t windowLimit) const override;

    // Whether a stream state has read its property bytes (for tests).
    static bool IsStreamStateInitialised(const void* state);
};

constexpr uint32_t kLzmaPropertiesSize = 5;
