/*
 * Creates random identifiers and prints them as text. The bytes are copied unchanged into four
 * words, so the printed digit order depends on the machine's byte order.
 */
#include "runtime/foundation/system/GUID.h"

#include <cstdio>
#include <cstring>
#include <sys/random.h>

#include "runtime/foundation/logging/Logging.h"

TavroGUID CreateGUID()
{
    unsigned char bytes[16] = {};
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        // getrandom may deliver fewer bytes than asked for, so the loop continues behind those
        // already filled.
        ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got <= 0)
        {
            ErrorString("CreateGUID: the system random source failed");
            break;
        }
        filled += size_t(got);
    }
    // Version 4 (random) and the standard variant, as the system generator marks them.
    bytes[6] = (unsigned char)((bytes[6] & 0x0F) | 0x40);
    // Only the top two bits are replaced: 0xFF becomes 0xBF.
    bytes[8] = (unsigned char)((bytes[8] & 0x3F) | 0x80);
    TavroGUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

EngineString GUIDToHexString(const TavroGUID& guid)
{
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2],
                  guid.data[3]);
    return EngineString(text, 32);
}
