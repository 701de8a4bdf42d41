#pragma once

#include "runtime/persistence/serialize/BinaryReadCore.h"

// Reads the binary form in the native byte order. The caller starts the reader
// on a cache for the object's byte range (GetReader().InitRead) and ends it.
class BinaryReadTransfer : public BinaryReadCore<BinaryReadTransfer, false>
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0, MemLabelId label = kMemDefault)
        : BinaryReadCore(flags, label)
    {
    }
    // Started on a range that lies whole in a block the caller holds
    // (held.Holds(start, size)); ended through GetReader().EndRead() as usual.
    BinaryReadTransfer(uint32_t flags, MemLabelId label, CacheReaderBase& cache, uint64_t start,
                       uint64_t size, const HeldCacheBlock& held)
        : BinaryReadCore(flags, label, cache, start, size, held)
    {
    }
};
