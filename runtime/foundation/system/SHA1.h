#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits, the 20
// digest bytes in digest order. Null data is taken as no bytes.
EngineString ComputeSHA1Hex(const uint8_t* data, uint32_t length);
