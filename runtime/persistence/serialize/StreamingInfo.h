#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

// Where bulk data stored outside an object lies: a byte range of a resource file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
