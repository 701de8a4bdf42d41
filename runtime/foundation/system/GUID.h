#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

// A 16-byte unique identifier.
struct TavroGUID
{
    uint32_t data[4] = {0, 0, 0, 0};
};

// 16 fresh bytes from the platform's random UUID generator (version 4 layout).
TavroGUID CreateGUID();
// 32 lower-case hex digits: the four 32-bit words in machine order, each
// printed most significant digit first.
EngineString GUIDToHexString(const TavroGUID& guid);
