// The kit's bit stream: the bit order and byte order on the wire, fields of
// n bits, reads that run out, and texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/netkit/BitStream.h"

namespace
{
using netkit::BitStream;
using netkit::StringCompressor;

// Spells the used bits as text in wire order. The byte is i / 8 and the shift counts down from 7,
// so bit 10 is read from byte 1 with a shift of 5. Stopping at the used count keeps padding in the
// last byte out of the comparison.
std::string Bits(const BitStream& stream)
{
    std::string bits;
    for (uint32_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += (stream.GetData()[i >> 3] >> (7 - (i & 7))) & 1u ? '1' : '0';
    return bits;
}

// The two leading bits push every later number off a byte boundary, so each one has to be split
// across bytes and joined again.
TEST(BitStream, BitsGoMostSignificantFirstAndNumbersInNetworkOrder)
{
    BitStream stream;
    stream.WriteBit(true);
    stream.WriteBit(false);
    stream.Write(uint16_t(0x0102));
    EXPECT_EQ(Bits(stream), "10"
                            "0000000100000010");
    stream.Write(uint32_t(0xA0B0C0D0));
    stream.Write(1.5f);
    stream.Write(uint64_t(0x1122334455667788ull));
    stream.Write(int32_t(-2));

    // The reader gets whole bytes: 178 bits were written, so it sees 23 bytes, the last six bits
    // being padding.
    BitStream reader(stream.GetData(), stream.GetNumberOfBytesUsed());
    bool a = false, b = true;
    uint16_t s = 0;
    uint32_t u = 0;
    float f = 0;
    uint64_t l = 0;
    int32_t i = 0;
    ASSERT_TRUE(reader.ReadBit(a) && reader.ReadBit(b) && reader.Read(s) && reader.Read(u) &&
                reader.Read(f) && reader.Read(l) && reader.Read(i));
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(s, 0x0102);
    EXPECT_EQ(u, 0xA0B0C0D0u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(l, 0x1122334455667788ull);
    EXPECT_EQ(i, -2);
}

// For 0x1234 in 14 bits, the low byte 0x34 goes first as 00110100, then the six bits left of 0x12
// as 010010. Each value fits its width, so reading it back must give the same number.
TEST(BitStream, FieldsTakeTheirLowBytesWholeThenTheLowBitsOfTheNext)
{
    struct Case
    {
        uint32_t value;
        uint32_t bits;
        const char* wire;
    };
    const Case cases[] = {
        {3, 4, "0011"},
        {0x3FF, 10,
         "11111111"
         "11"},
        {0x155, 10,
         "01010101"
         "01"},
        {0x1234, 14,
         "00110100"
         "010010"},
        {0x1ABCDEF0, 29,
         "11110000"
         "11011110"
         "10111100"
         "11010"},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        stream.WriteBits(c.value, c.bits);
        EXPECT_EQ(Bits(stream), c.wire) << c.value;
        uint32_t back = 0;
        ASSERT_TRUE(stream.ReadBits(back, c.bits));
        EXPECT_EQ(back, c.value);
    }
}

TEST(BitStream, ARowOfFloatsIsWrittenAsEachOneAloneAtEveryOffset)
{
    const float row[4] = {1.5f, -0.0f, 3.0e-38f, -123456.75f};
    for (uint32_t offset = 0; offset < 8; ++offset)
    {
        BitStream one, each;
        // A stream reused after a reset keeps its old bytes past the end:
        // they must not show through.
        for (BitStream* stream : {&one, &each})
        {
            stream->Write(uint64_t(~0ull));
            stream->Reset();
            // Shifts the row to start at each bit position within a byte; at offset 0 nothing is
            // written.
            stream->WriteBits(0x55u, offset);
        }
        one.Write(row);
        for (float value : row)
            each.Write(value);
        EXPECT_EQ(Bits(one), Bits(each)) << offset;
        ASSERT_EQ(one.GetNumberOfBitsUsed(), offset + 128) << offset;
        one.IgnoreBits(offset);
        for (float value : row)
        {
            float back = 0;
            ASSERT_TRUE(one.Read(back));
            // Compared as bytes because -0.0f == 0.0f would hide a lost sign.
            EXPECT_EQ(std::memcmp(&back, &value, 4), 0) << offset;
        }
    }
}

TEST(BitStream, AReadPastTheEndFailsAndLeavesTheValueAndPosition)
{
    BitStream stream;
    stream.WriteBits(5u, 3);
    uint32_t value = 77;
    EXPECT_FALSE(stream.Read(value));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    // Three bits occupy one byte of storage, yet a one-byte read must fail: the limit is counted
    // in bits.
    uint8_t bytes[2] = {9, 9};
    EXPECT_FALSE(stream.ReadBytes(bytes, 1));
    EXPECT_EQ(bytes[0], 9);
    // Succeeds only if the failed reads consumed nothing.
    ASSERT_TRUE(stream.ReadBits(value, 3));
    EXPECT_EQ(value, 5u);
    bool bit = true;
    EXPECT_FALSE(stream.ReadBit(bit));
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStream, TextsRoundTripAndALongOrTruncatedOneIsRefused)
{
    BitStream stream;
    StringCompressor::EncodeString("hello", 4096, stream);
    StringCompressor::EncodeString(std::string(5000, 'x'), 4096, stream);
    std::string text;
    ASSERT_TRUE(StringCompressor::DecodeString(text, 4096, stream));
    EXPECT_EQ(text, "hello");
    // Starts where the first text ended, so that decode must have consumed exactly its own bits.
    ASSERT_TRUE(StringCompressor::DecodeString(text, 4096, stream));
    EXPECT_EQ(text.size(), 4096u) << "cut to the limit when written";

    BitStream longer;
    StringCompressor::EncodeString(std::string(100, 'y'), 4096, longer);
    // The text still holds the 4096 characters decoded above; unlike a failed number read, a
    // refusal clears it.
    EXPECT_FALSE(StringCompressor::DecodeString(text, 50, longer));
    EXPECT_TRUE(text.empty());

    BitStream whole;
    StringCompressor::EncodeString("abcdef", 4096, whole);
    // Padding is at most seven bits, so dropping two bytes always cuts into the text's encoding.
    BitStream cut(whole.GetData(), whole.GetNumberOfBytesUsed() - 2);
    EXPECT_FALSE(StringCompressor::DecodeString(text, 4096, cut));
    EXPECT_TRUE(text.empty());
}

} // namespace
