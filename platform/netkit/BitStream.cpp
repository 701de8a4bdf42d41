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

void BitStream::Reset()
{
    m_Data.clear();
    m_WriteBits = 0;
    m_ReadBits = 0;
}

void BitStream::WriteBit(bool bit)
{
    if ((m_WriteBits & 7) == 0)
        m_Data.push_back(0);
    if (bit)
        m_Data[m_WriteBits >> 3] |= uint8_t(0x80u >> (m_WriteBits & 7));
    ++m_WriteBits;
}

void BitStream::WriteBits(const uint8_t* input, uint32_t bits)
{
    uint32_t byte = 0;
    for (; bits >= 8; bits -= 8, ++byte)
        for (int b = 7; b >= 0; --b)
            WriteBit((input[byte] >> b) & 1u);
    // The partial byte: its low bits, the highest of them first.
    for (int b = int(bits) - 1; b >= 0; --b)
        WriteBit((input[byte] >> b) & 1u);
}

void BitStream::WriteBits(uint32_t value, uint32_t bits)
{
    const uint8_t little[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                               uint8_t(value >> 24)};
    WriteBits(little, std::min<uint32_t>(bits, 32));
}

void BitStream::Write(uint16_t value)
{
    Write(uint8_t(value >> 8));
    Write(uint8_t(value));
}

void BitStream::Write(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Write(uint8_t(value >> shift));
}

void BitStream::Write(uint64_t value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        Write(uint8_t(value >> shift));
}

void BitStream::Write(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    Write(bits);
}

void BitStream::WriteBytes(const void* data, size_t bytes)
{
    const auto* at = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        Write(at[i]);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadBits >= m_WriteBits)
        return false;
    bit = PeekBit(m_ReadBits++);
    return true;
}

bool BitStream::ReadBits(uint8_t* output, uint32_t bits)
{
    if (GetNumberOfUnreadBits() < bits)
        return false;
    uint32_t byte = 0;
    for (; bits >= 8; bits -= 8, ++byte)
    {
        uint8_t value = 0;
        for (int b = 0; b < 8; ++b)
            value = uint8_t(value << 1 | PeekBit(m_ReadBits++));
        output[byte] = value;
    }
    if (bits > 0)
    {
        uint8_t value = 0;
        for (uint32_t b = 0; b < bits; ++b)
            value = uint8_t(value << 1 | PeekBit(m_ReadBits++));
        output[byte] = value;
    }
    return true;
}

bool BitStream::ReadBits(uint32_t& value, uint32_t bits)
{
    uint8_t little[4] = {0, 0, 0, 0};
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
    const auto length = static_cast<uint16_t>(std::min<size_t>(text.size(), limit));
    stream.Write(length);
    stream.WriteBytes(text.data(), length);
}

bool StringCompressor::DecodeString(std::string& text, uint32_t maxCharacters, BitStream& stream,
                                    int language)
{
    text.clear();
    uint16_t length = 0;
    if (language != 0 || !stream.Read(length) || length > maxCharacters)
        return false;
    std::string bytes(length, '\0');
    if (!stream.ReadBytes(bytes.data(), length))
        return false;
    text.swap(bytes);
    return true;
}

} // namespace netkit
