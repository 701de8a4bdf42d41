#pragma once
// The network kit's bit stream: bits written most significant first within
// each byte, numbers in network byte order (most significant byte first).
// A field of n bits (WriteBits with a little-endian value) is its whole
// low-order bytes, each most significant bit first, then the low bits of the
// next byte. Reads never run past what was written: each answers false
// instead, leaving the output and the read position as they were.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace netkit
{

class BitStream
{
public:
    BitStream() = default;
    // A stream to read the bytes (copied).
    BitStream(const void* data, size_t bytes);
    // The first `bits` bits of the bytes (at most all of them).
    BitStream(const void* data, size_t bytes, uint32_t bits);

    void WriteBit(bool bit);
    // The first `bits` bits of the little-endian bytes at input, as above.
    void WriteBits(const uint8_t* input, uint32_t bits);
    void WriteBits(uint32_t value, uint32_t bits);
    void Write(uint8_t value) { WriteTopBits(value, 8); }
    void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
    void Write(uint16_t value) { WriteNumber<2>(value); }
    void Write(int16_t value) { Write(static_cast<uint16_t>(value)); }
    void Write(uint32_t value) { WriteNumber<4>(value); }
    void Write(int32_t value) { Write(static_cast<uint32_t>(value)); }
    void Write(uint64_t value) { WriteNumber<8>(value); }
    void Write(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Write(bits);
    }
    // Floats in a row, each as Write(float) puts it, with one room check.
    template <size_t Count> void Write(const float (&values)[Count])
    {
        if ((m_WriteBits & 7) != 0)
        {
            for (float value : values)
                Write(value);
            return;
        }
        uint8_t* out = ReserveBytes(4 * Count);
        // Spelled out float by float: the compiler kept a loop of ten rolled.
        [&]<size_t... Index>(std::index_sequence<Index...>)
        {
            (PutBigEndian(out + 4 * Index, values[Index]), ...);
        }
        (std::make_index_sequence<Count>());
        m_WriteBits += uint32_t(32 * Count);
    }
    void WriteBytes(const void* data, size_t bytes);
    // The source's bits from fromBit on (at most what it holds), in stream
    // order, whatever the alignment of either stream.
    void WriteFrom(const BitStream& source, uint32_t fromBit, uint32_t bits);

    bool ReadBit(bool& bit);
    bool ReadBits(uint8_t* output, uint32_t bits);
    bool ReadBits(uint32_t& value, uint32_t bits);
    bool Read(uint8_t& value) { return ReadBits(&value, 8); }
    bool Read(int8_t& value);
    bool Read(uint16_t& value);
    bool Read(int16_t& value);
    bool Read(uint32_t& value);
    bool Read(int32_t& value);
    bool Read(uint64_t& value);
    bool Read(float& value);
    bool ReadBytes(void* data, size_t bytes);

    uint32_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    uint32_t GetNumberOfUnreadBits() const { return m_WriteBits - m_ReadBits; }
    uint32_t GetReadOffset() const { return m_ReadBits; }
    // Skips at most what is left.
    void IgnoreBits(uint32_t bits);
    void ResetReadPointer() { m_ReadBits = 0; }
    // At most the end of what was written.
    void SetReadOffset(uint32_t bits) { m_ReadBits = bits < m_WriteBits ? bits : m_WriteBits; }
    void Reset();
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBits + 7) / 8; }

private:
    static void PutBigEndian(uint8_t* out, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        if constexpr (std::endian::native == std::endian::little)
            bits = __builtin_bswap32(bits);
        std::memcpy(out, &bits, 4);
    }
    // count (1-8) bits held in the high bits of top, written or read at the
    // current position. Every message is written through these, so the
    // common cases stay in line: a buffer with room, a byte boundary.
    void WriteTopBits(uint8_t top, uint32_t count)
    {
        const uint32_t offset = m_WriteBits & 7;
        uint8_t* out = ReserveBytes(2);
        if (offset == 0)
            out[0] = top;
        else
        {
            out[0] = uint8_t(out[0] | (top >> offset));
            if (offset + count > 8)
                out[1] = uint8_t(top << (8 - offset));
        }
        m_WriteBits += count;
    }
    // The low Bytes bytes of value, most significant first.
    template <size_t Bytes> void WriteNumber(uint64_t value)
    {
        uint8_t bytes[Bytes];
        if constexpr (std::endian::native == std::endian::little)
        {
            // One byte swap in place of a shift per byte.
            const uint64_t big = __builtin_bswap64(value << (64 - 8 * Bytes));
            std::memcpy(bytes, &big, Bytes);
        }
        else
            for (size_t i = 0; i < Bytes; ++i)
                bytes[i] = uint8_t(value >> (8 * (Bytes - 1 - i)));
        if ((m_WriteBits & 7) != 0)
        {
            WriteBytes(bytes, Bytes);
            return;
        }
        std::memcpy(ReserveBytes(Bytes), bytes, Bytes);
        m_WriteBits += uint32_t(Bytes * 8);
    }
    // Room for count bytes from the current byte on.
    uint8_t* ReserveBytes(size_t count)
    {
        const size_t at = m_WriteBits >> 3;
        if (m_Data.size() < at + count)
            Grow(at + count);
        return m_Data.data() + at;
    }
    void Grow(size_t bytes);
    uint8_t ReadTopBits(uint32_t count);
    bool PeekBit(uint32_t at) const { return (m_Data[at >> 3] >> (7 - (at & 7))) & 1u; }

    std::vector<uint8_t> m_Data;
    uint32_t m_WriteBits = 0;
    uint32_t m_ReadBits = 0;
};

// Texts in a bit stream: the length in 16 bits, then the bytes. The kit has
// one table (language 0); a text longer than the limit is cut to it.
class StringCompressor
{
public:
    static void EncodeString(const std::string& text, uint32_t maxCharacters, BitStream& stream,
                             int language = 0);
    // False (and an empty text) when the stream runs out, the length passes
    // the limit or the language is unknown.
    static bool DecodeString(std::string& text, uint32_t maxCharacters, BitStream& stream, int language = 0);
};

} // namespace netkit
