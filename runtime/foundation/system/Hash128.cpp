/*
 * Prints a hash with two digits per byte, so 0x0A becomes "0a".
 */
#include "runtime/foundation/system/Hash128.h"

#include <cstdio>

EngineString Hash128ToHexString(const Hash128& hash)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02hhx", hash.bytes[i]);
    return EngineString(text, 32);
}
