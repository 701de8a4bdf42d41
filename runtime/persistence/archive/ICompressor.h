#pragma once

#include <cstdint>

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
