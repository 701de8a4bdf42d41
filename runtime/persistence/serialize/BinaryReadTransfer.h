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
};
