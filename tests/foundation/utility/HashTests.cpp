/*
 * Checks the Murmur and Spooky hash functions against fixed expected values, and Spooky also for
 * how its seeds behave. Small adapters give the hashes one common signature and write each result
 * as raw bytes, so a single template can run the key sequence over any of them and reduce the
 * results to one 32-bit number. The later tests call ComputeSpookyHash128 directly; its two 64-bit
 * variables carry the seeds in and the hash words out, so they must be set again before each
 * independent call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/foundation/utility/SpookyHash.h"

namespace
{
// The widely used hash verification procedure: keys {}, {0}, {0, 1}, ... up to
// 255 bytes, each hashed with seed 256 - length; the concatenated results are
// hashed with seed 0 and the first four bytes, little-endian, are the check
// value. Lengths 0..255 and the 4 KiB final pass cover every code path.
template <class HashFunction> uint32_t VerificationValue(int hashBytes, HashFunction hash)
{
    uint8_t key[256];
    // One slot of hashBytes per key, packed in key order without gaps. A 16-byte hash gives 4096
    // bytes for the final pass, a 4-byte hash gives 1024.
    std::vector<uint8_t> hashes(size_t(hashBytes) * 256);
    for (int i = 0; i < 256; ++i)
    {
        // Byte i is stored before the call, but length i leaves it out; it first counts in key i +
        // 1. So i = 0 hashes no bytes with seed 256, and i = 255 hashes the bytes 0 to 254 with
        // seed 1.
        key[i] = uint8_t(i);
        hash(key, i, uint32_t(256 - i), &hashes[size_t(i) * hashBytes]);
    }
    std::vector<uint8_t> final(hashBytes);
    hash(hashes.data(), int(hashes.size()), 0, final.data());
    // The shifts fix the order of the four bytes whatever the host's own order. hashBytes must be
    // at least 4.
    return uint32_t(final[0]) | uint32_t(final[1]) << 8 | uint32_t(final[2]) << 16 | uint32_t(final[3]) << 24;
}

void Spooky128(const void* key, int length, uint32_t seed, void* out)
{
    // The 32-bit seed is widened into both 64-bit seeds, and the call then replaces them with the
    // two result words.
    uint64_t h1 = seed, h2 = seed;
    ComputeSpookyHash128(key, size_t(length), &h1, &h2);
    std::memcpy(out, &h1, 8);
    std::memcpy(static_cast<uint8_t*>(out) + 8, &h2, 8);
}
void Spooky64(const void* key, int length, uint32_t seed, void* out)
{
    uint64_t h1 = seed, h2 = seed;
    ComputeSpookyHash128(key, size_t(length), &h1, &h2);
    std::memcpy(out, &h1, 8);
}
void Spooky32(const void* key, int length, uint32_t seed, void* out)
{
    uint64_t h1 = seed, h2 = seed;
    ComputeSpookyHash128(key, size_t(length), &h1, &h2);
    // The cast takes the low half by value; copying four bytes straight out of h1 would depend on
    // the host's byte order.
    uint32_t low = uint32_t(h1);
    std::memcpy(out, &low, 4);
}
void Murmur64A(const void* key, int length, uint32_t seed, void* out)
{
    uint64_t h = MurmurHash64A(key, length, seed);
    std::memcpy(out, &h, 8);
}
void Murmur2A(const void* key, int length, uint32_t seed, void* out)
{
    uint32_t h = MurmurHash2A(key, uint32_t(length), seed);
    std::memcpy(out, &h, 4);
}
} // namespace

TEST(Hash, PublishedVerificationValues)
{
    struct Case
    {
        const char* name;
        // Must equal the number of bytes the adapter writes, because it sets the distance between
        // the packed slots.
        int hashBytes;
        void (*hash)(const void*, int, uint32_t, void*);
        uint32_t expected;
    };
    const Case kCases[] = {
        {"MurmurHash64A", 8, Murmur64A, 0x1F0D3804u},
        {"MurmurHash2A", 4, Murmur2A, 0x7FBD4396u},
        {"SpookyHash V2 128-bit", 16, Spooky128, 0x893CFCBEu},
        {"SpookyHash V2 64-bit", 8, Spooky64, 0x972C4BDCu},
        {"SpookyHash V2 32-bit", 4, Spooky32, 0xA48BE265u},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(VerificationValue(c.hashBytes, c.hash), c.expected) << c.name;
}

TEST(Hash, SpookyShortMessagesMatchTheAuthorsTestTable)
{
    // The algorithm's own test: bytes i + 128, lengths 0 to 15, both seeds 0,
    // the low 32 bits of the first word.
    const uint32_t kExpected[16] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                    0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                    0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i)
        buffer[i] = uint8_t(i + 128);
    for (int length = 0; length < 16; ++length)
    {
        // Set to zero for every length, since the call leaves the hash in them and the next length
        // would otherwise be chained to it.
        uint64_t h1 = 0, h2 = 0;
        ComputeSpookyHash128(buffer, size_t(length), &h1, &h2);
        EXPECT_EQ(uint32_t(h1), kExpected[length]) << "length " << length;
    }
}

TEST(Hash, SpookyChainsPiecesThroughTheSeeds)
{
    uint8_t message[200];
    for (int i = 0; i < 200; ++i)
        message[i] = uint8_t(i * 7 + 3);

    uint64_t whole1 = 0, whole2 = 0;
    ComputeSpookyHash128(message, sizeof(message), &whole1, &whole2);

    // The long path reads unaligned input the same as aligned input.
    std::vector<uint8_t> shifted(sizeof(message) + 1);
    // One byte past the start of the vector's storage is an odd address, so the 64-bit words of
    // the message are misaligned.
    std::memcpy(shifted.data() + 1, message, sizeof(message));
    uint64_t shifted1 = 0, shifted2 = 0;
    ComputeSpookyHash128(shifted.data() + 1, sizeof(message), &shifted1, &shifted2);
    EXPECT_EQ(shifted1, whole1);
    EXPECT_EQ(shifted2, whole2);

    // Piecewise: each piece seeded with the previous result; differs from whole.
    uint64_t piece1 = 0, piece2 = 0;
    ComputeSpookyHash128(message, 100, &piece1, &piece2);
    // Kept before the second call overwrites them, so that the second piece can be hashed again
    // from the same seeds.
    uint64_t afterFirst1 = piece1, afterFirst2 = piece2;
    ComputeSpookyHash128(message + 100, 100, &piece1, &piece2);
    EXPECT_FALSE(piece1 == whole1 && piece2 == whole2);
    uint64_t direct1 = afterFirst1, direct2 = afterFirst2;
    ComputeSpookyHash128(message + 100, 100, &direct1, &direct2);
    EXPECT_EQ(piece1, direct1);
    EXPECT_EQ(piece2, direct2);

    // Both seeds matter, on both paths.
    for (size_t length : {size_t(16), size_t(200)})
    {
        // The seed pairs are (1, 0), (0, 1) and (0, 0). Just the first result word is compared, so
        // a change in either seed has to reach it.
        uint64_t a1 = 1, a2 = 0, b1 = 0, b2 = 1, z1 = 0, z2 = 0;
        ComputeSpookyHash128(message, length, &a1, &a2);
        ComputeSpookyHash128(message, length, &b1, &b2);
        ComputeSpookyHash128(message, length, &z1, &z2);
        EXPECT_NE(a1, z1);
        EXPECT_NE(b1, z1);
        EXPECT_NE(a1, b1);
    }
}
