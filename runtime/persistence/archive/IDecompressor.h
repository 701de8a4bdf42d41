#pragma once

#include <cstdint>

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
