/*
 * Computes two non-cryptographic hashes, one 64-bit and one 32-bit, by mixing whole blocks, then
 * the leftover bytes, then a final avalanche. Blocks are loaded in the processor's byte order, so
 * results depend on endianness.
 */
#include "runtime/foundation/utility/MurmurHash.h"

#include <cstring>

uint64_t MurmurHash64A(const void* key, int32_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    const uint8_t* data = static_cast<const uint8_t*>(key);
    // A negative length hashes nothing but still enters the seed like the original.
    size_t byteCount = length > 0 ? size_t(length) : 0;

    uint64_t h = seed ^ (uint64_t(int64_t(length)) * m);
    const uint8_t* end = data + (byteCount / 8) * 8;
    for (; data != end; data += 8)
    {
        uint64_t k;
        // memcpy allows a key at any alignment.
        std::memcpy(&k, data, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // Cases fall through to gather the tail: length 11 leaves 3 bytes, entering at case 3 and
    // taking data[2], data[1] and data[0]. With no tail the extra multiply is skipped.
    switch (byteCount & 7)
    {
    case 7:
        h ^= uint64_t(data[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= uint64_t(data[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= uint64_t(data[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= uint64_t(data[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= uint64_t(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint64_t(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint64_t(data[0]);
        h *= m;
        break;
    default:
        break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

namespace
{
// Scrambles k by itself before folding it into h; blocks, tail and length all pass through here,
// and their order affects the result.
inline void MurmurMix(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5bd1e995u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* key, uint32_t length, uint32_t seed)
{
    const uint32_t m = 0x5bd1e995u;
    const uint8_t* data = static_cast<const uint8_t*>(key);
    uint32_t h = seed;
    uint32_t remaining = length;
    while (remaining >= 4)
    {
        uint32_t k;
        std::memcpy(&k, data, 4);
        MurmurMix(h, k);
        data += 4;
        remaining -= 4;
    }

    uint32_t t = 0;
    switch (remaining)
    {
    case 3:
        t ^= uint32_t(data[2]) << 16;
        [[fallthrough]];
    case 2:
        t ^= uint32_t(data[1]) << 8;
        [[fallthrough]];
    case 1:
        t ^= uint32_t(data[0]);
        break;
    default:
        break;
    }
    // The tail is mixed even when empty: a 4-byte key gets three rounds, for its block, a zero
    // tail and the length.
    MurmurMix(h, t);
    MurmurMix(h, length);

    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
