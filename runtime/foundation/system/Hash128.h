#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/foundation/containers/EngineString.h"

// A 128-bit hash value, zero when constructed.
struct Hash128
{
    uint8_t bytes[16] = {};

    bool operator==(const Hash128& other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }

    // Stored as sixteen one-byte fields "bytes[0]" to "bytes[15]".
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kHasNoReferences = true;
    static constexpr uint64_t kMinimumStreamSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",
            "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
            "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]",
        };
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

// 32 lower-case hex digits, one byte after the other.
EngineString Hash128ToHexString(const Hash128& hash);
