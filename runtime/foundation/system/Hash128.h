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
};

// 32 lower-case hex digits, one byte after the other.
EngineString Hash128ToHexString(const Hash128& hash);
