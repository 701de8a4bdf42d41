#include <gtest/gtest.h>

#include <cstring>

#include "runtime/persistence/files/StreamedResource.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "tests/support/ReportCapture.h"

TEST(StreamedResource, StoredFormIsSourceThenTwo64BitValues)
{
    struct Case
    {
        const char* source;
        uint64_t expectedSize;
    };
    const Case cases[] = {{"", 20}, {"abcde", 4 + 5 + 3 + 16}, {"abcd", 4 + 4 + 16}};
    for (const Case& c : cases)
    {
        StreamedResource value;
        value.m_Source.assign(c.source);
        value.m_Offset = 0x0102030405060708ull;
        value.m_Size = 77;
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(WriteValueToBytes(value, bytes));
        ASSERT_EQ(bytes.size(), c.expectedSize) << c.source;
        uint32_t length = 0;
        std::memcpy(&length, bytes.data(), 4);
        EXPECT_EQ(length, std::strlen(c.source));
        size_t padded = (std::strlen(c.source) + 3) & ~size_t(3);
        for (size_t i = 4 + std::strlen(c.source); i < 4 + padded; ++i)
            EXPECT_EQ(bytes[i], 0) << "padding after " << c.source;
        uint64_t offset = 0;
        std::memcpy(&offset, bytes.data() + 4 + padded, 8);
        EXPECT_EQ(offset, value.m_Offset);

        StreamedResource back;
        EXPECT_TRUE(ReadValueFromBytes(back, bytes.data(), bytes.size()));
        EXPECT_TRUE(back == value) << c.source;
    }
}

TEST(StreamedResource, SwappedReadSwapsLengthAndValues)
{
    const uint8_t stored[] = {0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    StreamedResource value;
    ASSERT_TRUE(ReadValueFromBytes(value, stored, sizeof(stored), 0, true));
    EXPECT_EQ(value.m_Source, "ab");
    EXPECT_EQ(value.m_Offset, 256u);
    EXPECT_EQ(value.m_Size, 9u);
}

TEST(StreamedResource, TruncatedStreamFails)
{
    StreamedResource value;
    value.m_Source.assign("abc");
    value.m_Size = 3;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(value, bytes));
    StreamedResource back;
    ReportCapture console;
    EXPECT_FALSE(ReadValueFromBytes(back, bytes.data(), bytes.size() - 5));
    EXPECT_TRUE(console.ConsoleContains("corrupted"));
}

TEST(StreamedResource, EqualityComparesAllThreeFields)
{
    StreamedResource a, b;
    a.m_Source.assign("x");
    b.m_Source.assign("x");
    EXPECT_TRUE(a == b);
    b.m_Size = 1;
    EXPECT_TRUE(a != b);
    b.m_Size = 0;
    b.m_Offset = 1;
    EXPECT_TRUE(a != b);
    b.m_Offset = 0;
    b.m_Source.assign("y");
    EXPECT_TRUE(a != b);
}
