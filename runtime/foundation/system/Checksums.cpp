/*
 * Computes a table-driven CRC-32 over byte ranges and a separate 32-bit hash over C strings. The
 * running CRC stays uninverted between updates, so splitting the data differently gives the same
 * result.
 */
#include "runtime/foundation/system/Checksums.h"

namespace
{
struct CRC32Table
{
    uint32_t entries[256];

    CRC32Table()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[i] = value;
        }
    }
};

const CRC32Table& Table()
{
    // Built on the first call, so checksums also work during static construction.
    static const CRC32Table table;
    return table;
}
} // namespace

uint32_t CRC32Init()
{
    return 0xFFFFFFFFu;
}

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint32_t* table = Table().entries;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CRC32Finalize(uint32_t crc)
{
    return ~crc;
}

uint32_t ComputeStringHash32(const char* text)
{
    uint32_t h = 2166136261u;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // Sign extension makes a byte from 0x80 up flip the upper 24 bits too, so 0x80 enters as
        // 0xFFFFFF80.
        h ^= uint32_t(int32_t(static_cast<signed char>(*p)));
        h *= 16777619u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
