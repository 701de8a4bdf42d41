#pragma once

#include "runtime/persistence/serialize/BinaryReadCore.h"

// Reads the binary form written in the other byte order: every 2-, 4- and
// 8-byte scalar is reversed as a whole after reading.
class SwappedReadTransfer : public BinaryReadCore<SwappedReadTransfer, true>
{
public:
    explicit SwappedReadTransfer(uint32_t flags = 0, MemLabelId label = kMemDefault)
        : BinaryReadCore(flags, label)
    {
    }
};
