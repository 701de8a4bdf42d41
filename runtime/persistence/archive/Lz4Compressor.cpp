/*
 * Wraps the one-shot LZ4 block calls and checks the 64-bit sizes before they are narrowed to the
 * int that LZ4 takes. Compress and Decompress both read the capacity out of destinationSize and
 * then zero it, so a failure reports 0 bytes. The stream methods refuse, so callers have to hand
 * over whole blocks.
 */
#include "runtime/persistence/archive/Lz4Compressor.h"

#include <lz4.h>

namespace
{
constexpr uint64_t kLz4BoundLimit = 0x7E000000;
constexpr uint64_t kLz4EncodeLimit = 0x7FFFFFFF; // sizes must stay below
constexpr uint64_t kLz4DecodeLimit = 0x7FFFFFFE; // sizes may reach
} // namespace

uint64_t Lz4Compressor::GetMaxCompressedSize(uint64_t size) const
{
    // LZ4 takes no input above this limit, hence the 0. For 1000 bytes the bound is 1000 + 3 + 16
    // = 1019.
    if (size > kLz4BoundLimit)
        return 0;
    return size + size / 255 + 16;
}

bool Lz4Compressor::Compress(const void* source, uint64_t sourceSize, void* destination,
                             uint64_t& destinationSize, uint32_t) const
{
    uint64_t capacity = destinationSize;
    destinationSize = 0;
    // The largest size let through is 0x7FFFFFFE, as in the decoder, so the int casts below cannot
    // turn negative.
    if (sourceSize >= kLz4EncodeLimit || capacity >= kLz4EncodeLimit)
        return false;
    int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                        int(sourceSize), int(capacity));
    destinationSize = produced > 0 ? uint64_t(produced) : 0;
    return produced > 0;
}

bool Lz4Compressor::CreateStreamState(void*&, uint32_t) const
{
    return false;
}

void Lz4Compressor::DestroyStreamState(void*) const {}

bool Lz4Compressor::CompressStream(void*, const void*, uint64_t&, void*, uint64_t&, bool) const
{
    return false;
}

bool Lz4Decompressor::Decompress(const void* source, uint64_t& sourceSize, void* destination,
                                 uint64_t& destinationSize) const
{
    uint64_t capacity = destinationSize;
    destinationSize = 0;
    if (sourceSize > kLz4DecodeLimit || capacity > kLz4DecodeLimit)
        return false;
    int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                       int(sourceSize), int(capacity));
    // A result of 0 counts as failure too, so a block that decodes to no bytes is reported as
    // failed. sourceSize stays as offered.
    destinationSize = produced > 0 ? uint64_t(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::CreateStreamState(void*&) const
{
    return false;
}

void Lz4Decompressor::DestroyStreamState(void*) const {}

bool Lz4Decompressor::DecompressStream(void*, const void*, uint64_t&, void*, uint64_t&, bool) const
{
    return false;
}
