#include "runtime/foundation/system/SHA1.h"

#include <cstdio>

#include <openssl/sha.h>

EngineString ComputeSHA1Hex(const uint8_t* data, uint32_t length)
{
    static const uint8_t kNoBytes = 0;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(data != nullptr ? data : &kNoBytes, data != nullptr ? length : 0, digest);
    char text[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return EngineString(text, 2 * SHA_DIGEST_LENGTH);
}
