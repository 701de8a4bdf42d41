/*
 * Packs and unpacks messages bit by bit over one growing byte buffer, with separate write and read
 * positions counted in bits. Bit writes place up to eight bits at a time, while whole bytes are
 * copied outright when the write position sits on a byte boundary. Wider numbers are read as
 * big-endian bytes and then assembled, and the signed and float reads reuse the unsigned read of
 * their width. The text helpers at the end put a 16-bit length before the raw bytes and check it
 * on the way back.
 */
#include "platform/netkit/BitStream.h"

#include <algorithm>
#include <cstring>

namespace netkit
{

BitStream::BitStream(const void* data, size_t bytes)
    : m_Data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes),
      m_WriteBits(static_cast<uint32_t>(bytes * 8))
{
}

BitStream::BitStream(const void* data, size_t bytes, uint32_t bits) : BitStream(data, bytes)
{
    // The count can only shorten the stream: two bytes with bits = 11 leave 11 readable bits, with
    // bits = 40 they leave 16.
    if (bits < m_WriteBits)
        m_WriteBits = bits;
}

void BitStream::Reset()
{
    // The buffer is kept for the next message: bytes past the written bits
    // are never read, and each new byte is assigned before it is or-ed into.
    m_WriteBits = 0;
    // Reading has to restart too, or the unread count (written minus read) would wrap below zero.
    m_ReadBits = 0;
}

void BitStream::Grow(size_t bytes)
{
    // Growth at least doubles the buffer, so a run of small writes seldom reallocates: an empty
    // stream goes to 32 bytes, then to 96.
    m_Data.resize(std::max(bytes, m_Data.size() * 2 + 32));
}

void BitStream::WriteFrom(const BitStream& source, uint32_t fromBit, uint32_t bits)
{
    // This test also keeps the subtraction below from wrapping when fromBit lies past the end.
    if (fromBit >= source.m_WriteBits)
        return;
    bits = std::min(bits, source.m_WriteBits - fromBit);
    // The pointer is taken once, so the source must be another stream: a write that grows its
    // buffer would move these bytes.
    const uint8_t* data = source.m_Data.data();
    const uint32_t shift = fromBit & 7;
    uint32_t at = fromBit >> 3;
    // Eight source bits at a time from two bytes; the second is read only
    // where it holds some of them.
    auto next = [&](uint32_t count)
    {
        uint8_t byte = uint8_t(data[at] << shift);
        // With shift 3, eight bits take five from the first byte and three from the second. Four
        // bits fit in the first alone, and a second byte may not exist then.
        if (shift != 0 && shift + count > 8)
            byte = uint8_t(byte | (data[at + 1] >> (8 - shift)));
        ++at;
        return byte;
    };
    if (shift == 0 && bits >= 8)
    {
        // Whole source bytes: copied as bytes, whatever this stream's offset.
        WriteBytes(data + at, bits / 8);
        at += bits / 8;
        bits &= 7;
    }
    for (; bits >= 8; bits -= 8)
        WriteTopBits(next(8), 8);
    // Stray source bits must be cleared, since the next write is or-ed into the same byte. For
    // bits = 3 the mask 0xFF00 >> 3 has the low byte 0xE0.
    if (bits > 0)
        WriteTopBits(uint8_t(next(bits) & uint8_t(0xFF00u >> bits)), bits);
}

void BitStream::WriteBit(bool bit)
{
    WriteTopBits(bit ? 0x80u : 0u, 1);
}

void BitStream::WriteBits(const uint8_t* input, uint32_t bits)
{
    uint32_t byte = 0;
    for (; bits >= 8; bits -= 8, ++byte)
        WriteTopBits(input[byte], 8);
    // The partial byte: its low bits, the highest of them first.
    if (bits > 0)
        WriteTopBits(uint8_t(input[byte] << (8 - bits)), bits);
}

void BitStream::WriteBits(uint32_t value, uint32_t bits)
{
    // Split by shifts, so the layout does not depend on the machine: 0x1234 in 12 bits goes out as
    // the byte 0x34, then the four bits 0010.
    const uint8_t little[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                               uint8_t(value >> 24)};
    // A count above 32 is cut so that the array is not overrun.
    WriteBits(little, std::min<uint32_t>(bits, 32));
}

void BitStream::WriteBytes(const void* data, size_t bytes)
{
    if (bytes == 0)
        return;
    const auto* at = static_cast<const uint8_t*>(data);
    const uint32_t offset = m_WriteBits & 7;
    // One byte more than asked, because an unaligned run of n bytes touches n + 1.
    uint8_t* out = ReserveBytes(bytes + 1);
    if (offset == 0)
    {
        std::memcpy(out, at, bytes);
        m_WriteBits += static_cast<uint32_t>(bytes * 8);
        return;
    }
    // Each byte straddles two: its high part ends the partial byte, its low
    // part starts the next.
    for (size_t i = 0; i < bytes; ++i)
    {
        // At offset 3 a byte 0xFF puts 0x1F into the partial byte and 0xE0 into the next. That
        // next byte is assigned, which wipes leftovers of an earlier message.
        out[i] = uint8_t(out[i] | (at[i] >> offset));
        out[i + 1] = uint8_t(at[i] << (8 - offset));
    }
    m_WriteBits += static_cast<uint32_t>(bytes * 8);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadBits >= m_WriteBits)
        return false;
    bit = PeekBit(m_ReadBits++);
    return true;
}

// Callers must have checked the unread count, and count must be 1 to 8.
uint8_t BitStream::ReadTopBits(uint32_t count)
{
    const uint32_t at = m_ReadBits >> 3;
    const uint32_t offset = m_ReadBits & 7;
    uint32_t window = uint32_t(m_Data[at]) << 8;
    // Bits past this byte were written, so the next byte exists.
    if (offset + count > 8)
        window |= m_Data[at + 1];
    m_ReadBits += count;
    // For offset 6 and count 4, the shift moves the window's bits 9 to 6 to the top of the result
    // byte, and the mask clears the four below.
    return uint8_t(uint8_t(window << offset >> 8) & uint8_t(0xFFu << (8 - count)));
}

bool BitStream::ReadBits(uint8_t* output, uint32_t bits)
{
    if (GetNumberOfUnreadBits() < bits)
        return false;
    uint32_t byte = 0;
    for (; bits >= 8; bits -= 8, ++byte)
        output[byte] = ReadTopBits(8);
    // The last bits move back to the low end of their byte, undoing the shift WriteBits made.
    if (bits > 0)
        output[byte] = uint8_t(ReadTopBits(bits) >> (8 - bits));
    return true;
}

bool BitStream::ReadBits(uint32_t& value, uint32_t bits)
{
    uint8_t little[4] = {0, 0, 0, 0};
    // The width test comes first, as a wider read would overrun the four bytes.
    if (bits > 32 || !ReadBits(little, bits))
        return false;
    value = uint32_t(little[0]) | uint32_t(little[1]) << 8 | uint32_t(little[2]) << 16 |
            uint32_t(little[3]) << 24;
    return true;
}

bool BitStream::Read(int8_t& value)
{
    uint8_t bits = 0;
    if (!Read(bits))
        return false;
    value = static_cast<int8_t>(bits);
    return true;
}

bool BitStream::Read(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = uint16_t(bytes[0] << 8 | bytes[1]);
    return true;
}

bool BitStream::Read(int16_t& value)
{
    uint16_t bits = 0;
    if (!Read(bits))
        return false;
    value = static_cast<int16_t>(bits);
    return true;
}

bool BitStream::Read(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

bool BitStream::Read(int32_t& value)
{
    uint32_t bits = 0;
    if (!Read(bits))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool BitStream::Read(uint64_t& value)
{
    uint8_t bytes[8];
    if (!ReadBytes(bytes, 8))
        return false;
    value = 0;
    for (uint8_t b : bytes)
        value = value << 8 | b;
    return true;
}

bool BitStream::Read(float& value)
{
    uint32_t bits = 0;
    if (!Read(bits))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool BitStream::ReadBytes(void* data, size_t bytes)
{
    // In 32 bits, a count of 0x20000000 bytes times 8 would wrap to 0 and pass.
    if (uint64_t(GetNumberOfUnreadBits()) < uint64_t(bytes) * 8)
        return false;
    auto* at = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        ReadBits(&at[i], 8);
    return true;
}

void BitStream::IgnoreBits(uint32_t bits)
{
    m_ReadBits += std::min(bits, GetNumberOfUnreadBits());
}

void StringCompressor::EncodeString(const std::string& text, uint32_t maxCharacters, BitStream& stream, int)
{
    const uint32_t limit = std::min<uint32_t>(maxCharacters, 0xFFFF);
    // The length field has 16 bits, so a maxCharacters above 65535 counts as 65535. The limit is
    // in bytes.
    const auto length = static_cast<uint16_t>(std::min<size_t>(text.size(), limit));
    stream.Write(length);
    stream.WriteBytes(text.data(), length);
}

bool StringCompressor::DecodeString(std::string& text, uint32_t maxCharacters, BitStream& stream,
                                    int language)
{
    text.clear();
    uint16_t length = 0;
    // A length over the limit fails with its 16 bits already consumed, so the caller should give
    // up on the stream.
    if (language != 0 || !stream.Read(length) || length > maxCharacters)
        return false;
    std::string bytes(length, '\0');
    if (!stream.ReadBytes(bytes.data(), length))
        return false;
    // Swapped in only after a full read, so a failure leaves the text empty.
    text.swap(bytes);
    return true;
}

} // namespace netkit
