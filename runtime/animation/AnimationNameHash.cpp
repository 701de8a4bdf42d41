/*
 * Computes the CRC-32 of names and paths from a table built on first use. FeedCrc carries a raw
 * state, so text may be fed in pieces; ComputeNameHash adds the start value and final inversion,
 * while AppendPathHash returns a raw state that can be extended again.
 */
#include "runtime/animation/AnimationNameHash.h"

#include <atomic>
#include <cstring>

namespace
{
uint32_t g_CrcTable[256];
std::atomic<bool> g_CrcTableBuilt{false};

uint32_t Reflect(uint32_t value, int bits)
{
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i)
        if ((value >> i) & 1u)
            out |= 1u << (bits - 1 - i);
    return out;
}
} // namespace

// The MSB-first remainders of the normal polynomial, bit-reversed and stored
// at the bit-reversed index, give the reflected table byte for byte.
void BuildCrcTable()
{
    if (g_CrcTableBuilt.load(std::memory_order_acquire))
        return;
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t remainder = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder & 0x80000000u) != 0 ? (remainder << 1) ^ 0x04C11DB7u : remainder << 1;
        // For i = 1 the remainder is 0x04C11DB7, so entry 128 becomes 0xEDB88320.
        g_CrcTable[Reflect(i, 8)] = Reflect(remainder, 32);
    }
    // Stored last, so a thread whose acquire load sees true also sees the whole table.
    g_CrcTableBuilt.store(true, std::memory_order_release);
}

bool IsCrcTableBuilt()
{
    return g_CrcTableBuilt.load(std::memory_order_acquire);
}

uint32_t FeedCrc(uint32_t state, const void* bytes, size_t length)
{
    BuildCrcTable();
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i)
        state = g_CrcTable[(state ^ in[i]) & 0xFFu] ^ (state >> 8);
    return state;
}

uint32_t ComputeNameHash(const void* bytes, size_t length)
{
    return ~FeedCrc(0xFFFFFFFFu, bytes, length);
}

uint32_t ComputeNameHash(const char* text)
{
    // Null and empty text give 0, the same value as hashing zero bytes.
    if (text == nullptr || text[0] == '\0')
        return 0;
    return ComputeNameHash(text, std::strlen(text));
}

uint32_t AppendPathHash(uint32_t parentState, const char* name, char separator)
{
    uint32_t state = parentState;
    // The first name gets no separator: Hips and then Spine, with a slash, feeds Hips/Spine.
    if (state != kEmptyPathState)
        state = FeedCrc(state, &separator, 1);
    return FeedCrc(state, name, std::strlen(name));
}
