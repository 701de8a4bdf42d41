/*
 * Hashes the bytes with OpenSSL's one-shot call; null data becomes a zero-length read of a static
 * byte, whatever the length says.
 */
#include "runtime/foundation/system/SHA1.h"

#include <openssl/sha.h>

#include "runtime/foundation/strings/StringUtilities.h"

EngineString ComputeSHA1Hex(const uint8_t* data, uint32_t length)
{
    static const uint8_t kNoBytes = 0;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(data != nullptr ? data : &kNoBytes, data != nullptr ? length : 0, digest);
    return BytesToHex(digest, SHA_DIGEST_LENGTH);
}
