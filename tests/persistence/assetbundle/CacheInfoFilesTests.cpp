#include <gtest/gtest.h>

#include <string>

#include "tests/persistence/assetbundle/CacheTestSupport.h"

namespace
{
bool ParseEntry(const std::string& text, uint64_t& time, EngineStringList* names)
{
    return ParseEntryInfo(text.data(), text.size(), time, names);
}
} // namespace

TEST(CacheInfoFiles, EntryInfoLines)
{
    struct Case
    {
        const char* text;
        bool withNames;
        bool result;
        uint64_t time;
        int names;
    };
    const Case cases[] = {
        {"-1\n1000\n1\n__data\n", true, true, 1000, 1},
        {"-1\n1000\n1\n__data\n", false, true, 1000, 0},
        {"-1\n1000\n0\n", true, false, 1000, 0}, // a count must have a line after it
        {"-1\n1000\n0\n", false, true, 1000, 0},
        {"-1\n1000\n0\nx\n", true, true, 1000, 0},
        {"-1\n1000\n-3\nx\n", true, true, 1000, 0},
        {"-7\n\n\n1000\n\n2\na\n\nb", true, true, 1000, 2},  // empty pieces are dropped
        {"-1\n1000\n3\na\nb\n", true, false, 1000, 2},       // fewer names than promised
        {"-1\n1000\n2147483647\na\n", true, false, 1000, 1}, // a huge count allocates nothing
        {"-1\n1000\n", false, false, 1000, 0},
        {"-1\n", false, false, 0, 0},
        {"", false, false, 0, 0},
        {"1\n1000\n1\n__data\n", true, false, 0, 0}, // not an entry's file
        {"0\n1000\n1\n__data\n", true, false, 0, 0},
        {"-1\nlater\n1\n__data\n", true, true, 0, 1},
        {"-1\n4102444800\n1\n__data\n", true, true, 4102444800ull, 1}, // after 2038
        {"-1\n99999999999999999999999\n1\na\n", true, true, 9223372036854775807ull, 1},
    };
    for (const Case& c : cases)
    {
        uint64_t time = 0;
        EngineStringList names;
        EXPECT_EQ(ParseEntry(c.text, time, c.withNames ? &names : nullptr), c.result) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
        EXPECT_EQ(int(names.size()), c.names) << c.text;
    }
}

TEST(CacheInfoFiles, CacheInfoLines)
{
    struct Case
    {
        const char* text;
        bool result;
        uint64_t expiration;
        uint64_t oldest;
    };
    const Case cases[] = {
        {"5000\n1\n300\n", true, 5000, 300},
        {"5000\n", true, 5000, 7}, // an expiration alone is accepted
        {"5000\n0\n300\n", false, 5000, 7},
        {"5000\n1\n", false, 5000, 7},
        {"", false, 7, 7},
        {"\n\n", false, 7, 7},
        {"18446744073709551615\n1\n1\n", true, 9223372036854775807ull, 1},
    };
    for (const Case& c : cases)
    {
        uint64_t expiration = 7;
        uint64_t oldest = 7;
        EXPECT_EQ(ParseCacheInfo(c.text, std::string(c.text).size(), expiration, oldest), c.result) << c.text;
        EXPECT_EQ(expiration, c.expiration) << c.text;
        EXPECT_EQ(oldest, c.oldest) << c.text;
    }
}

TEST(CacheInfoFiles, WrittenFilesReadBack)
{
    TemporaryFolder folder;
    EngineStringList names;
    names.emplace_back("__data");
    names.emplace_back("other");
    uint32_t written = WriteEntryInfo(folder.Path().c_str(), names, 4102444800ull);
    const std::string expected = "-1\n4102444800\n2\n__data\nother\n";
    EXPECT_EQ(written, expected.size());
    EXPECT_EQ(ReadTestFile(folder / "__info"), expected);
    uint64_t time = 0;
    EngineStringList read;
    EXPECT_TRUE(ReadEntryInfo(folder.Path().c_str(), time, &read));
    EXPECT_EQ(time, 4102444800ull);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1], "other");

    EXPECT_EQ(std::string(FormatCacheInfo(123, 45)), "123\n1\n45\n");
    EXPECT_EQ(WriteEntryInfo((folder / "missing").c_str(), names, 1), 0u);
}

TEST(CacheInfoFiles, MissingAndOversizedFilesAreUnreadableWithoutReports)
{
    TemporaryFolder folder;
    ReportCapture log;
    uint64_t time = 5;
    EXPECT_FALSE(ReadEntryInfo(folder.Path().c_str(), time, nullptr));
    WriteTestFile(folder / "__info", "-1\n10\n1\n" + std::string(kMaxCacheInfoFileSize, 'n'));
    EXPECT_FALSE(ReadEntryInfo(folder.Path().c_str(), time, nullptr));
    EXPECT_EQ(time, 5u);
    EXPECT_EQ(log.Count(), 0u);
}
