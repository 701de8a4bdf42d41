#include "runtime/persistence/archive/Compressor.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/archive/Lz4Compressor.h"
#include "runtime/persistence/archive/LzmaDecompressor.h"

namespace
{
// How far each kind can expand its stored bytes. LZ4 spends at least one
// byte per 255 bytes of match length. LZMA's range coder never spends less
// than about 0.022 bits on one decision and a 273-byte match takes fourteen,
// so no stream decodes to more than about 7,100 times its size; the table
// doubles that. The slack covers the fixed overhead of short streams.
struct DecodedSizeLimit
{
    uint32_t kind;
    uint64_t ratio;
    uint64_t slack;
};

constexpr DecodedSizeLimit kDecodedSizeLimits[] = {
    {kCompressionNone, 1, 0},
    {kCompressionLzma, 16384, 65536},
    {kCompressionLz4, 255, 64},
    {kCompressionLz4HC, 255, 64},
};
} // namespace

void IDecompressor::LimitStreamWindow(void*, uint64_t) const {}

ICompressor* CreateCompressor(uint32_t kind, MemLabelId label)
{
    if (kind == kCompressionLz4)
        return TavroNew<Lz4Compressor>(label);
    return nullptr;
}

IDecompressor* CreateDecompressor(uint32_t kind, MemLabelId label)
{
    switch (kind)
    {
    case kCompressionLzma:
        return TavroNew<LzmaDecompressor>(label);
    case kCompressionLz4:
    case kCompressionLz4HC:
        return TavroNew<Lz4Decompressor>(label);
    default:
        return nullptr;
    }
}

void DestroyCompressor(ICompressor* compressor, MemLabelId label)
{
    TavroDelete(compressor, label);
}

void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label)
{
    TavroDelete(decompressor, label);
}

uint64_t MaxDecodedSize(uint32_t kind, uint64_t storedSize)
{
    for (const DecodedSizeLimit& limit : kDecodedSizeLimits)
        if (limit.kind == kind)
        {
            if (storedSize > (UINT64_MAX - limit.slack) / limit.ratio)
                return UINT64_MAX;
            return storedSize * limit.ratio + limit.slack;
        }
    return 0;
}
